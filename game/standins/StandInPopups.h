#pragma once

#include <string>

#include "game/core/storage/IChestPopup.h"
#include "game/core/storage/IResourcePopup.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar {

// The chest reward popup until the game screens have theirs: logs the call and takes the plain
// reward at once, so a chest still pays.
class StandInChestPopup : public engine::Component, public IChestPopup {
public:
    void OpenChestWithGold(ChestType chestType, bool withAdvert, const std::string& goldCount, Block<> action,
                           Block<> advAction, const std::string& goldCountX6) override;
};

// The new-resource popup until the game screens have theirs: logs the call.
class StandInResourcePopup : public engine::Component, public IResourcePopup {
public:
    void ShowResAlert(const ui::SpritePtr& resSprite, const std::string& name) override;
};

}  // namespace Korvel::Delvmar
