#pragma once

#include "game/core/storage/SaleAllStorageAlert.h"
#include "game/core/storage/StorageBrillUnit.h"
#include "game/core/storage/StorageController.h"
#include "game/core/storage/WildFarmStorage.h"
#include "game/standins/StandInAdvert.h"
#include "game/standins/StandInPopups.h"

namespace Korvel::Delvmar {

// What the economy's part of the game scene is made of.
struct EconomyScene {
    StorageController* storage = nullptr;
    StorageBrillUnit* gemSlot = nullptr;
    WildFarmStorage* haul = nullptr;
    SaleAllStorageAlert* saleAll = nullptr;
    StandInAdvert* advert = nullptr;
    engine::GameObject* storageWindow = nullptr;  // the storage screen, hidden until navigated to
};

// Builds the economy into the scene being built: the storage window with its header, rows copied
// from a row template, the sale-all cell and pop-up, the gem slot, the haul's effect and result
// alert (all views in code, hidden until shown), then the controllers, the popups' stand-ins and
// the advert stand-in. The configuration must be loaded.
EconomyScene BuildEconomy();

}  // namespace Korvel::Delvmar
