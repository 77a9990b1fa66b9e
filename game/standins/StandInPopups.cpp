/*
 * Replaces the two popups with log lines; the chest one also runs the plain reward's action before
 * it returns.
 */
#include "game/standins/StandInPopups.h"

#include <string>

#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

// The unnamed action, the one for the advert, is not run even when withAdvert is true; goldCountX6
// then only shows up in the log.
void StandInChestPopup::OpenChestWithGold(ChestType chestType, bool withAdvert, const std::string& goldCount,
                                          Block<> action, Block<>, const std::string& goldCountX6) {
    engine::LogInfo("ChestPopup: chest " + std::to_string(static_cast<int>(chestType)) + " with " + goldCount +
                    (withAdvert ? " (" + goldCountX6 + " after an advert)" : std::string()) + ", taken");
    DelegateUtils::SafeInvoke(action);
}

void StandInResourcePopup::ShowResAlert(const ui::SpritePtr&, const std::string& name) {
    engine::LogInfo("ResourcePopup: " + name);
}

}  // namespace Korvel::Delvmar
