#pragma once

#include <string>

#include "foundation/core/Delegates.h"
#include "game/core/state/Enums.h"

namespace Korvel::Delvmar {

// The reward popup of a chest: action pays at the catch, advAction after the popup's advert.
class IChestPopup {
public:
    virtual ~IChestPopup() = default;
    virtual void OpenChestWithGold(ChestType chestType, bool withAdvert, const std::string& goldCount,
                                   Block<> action, Block<> advAction, const std::string& goldCountX6) = 0;
};

}  // namespace Korvel::Delvmar
