#pragma once

#include "game/core/storage/SaleAllStorageAlert.h"
#include "game/core/storage/StorageBrillUnit.h"
#include "game/core/storage/StorageController.h"
#include "game/core/storage/WildFarmStorage.h"
#include "game/world/screens/StorageScreen.h"

namespace Korvel::Delvmar {

// What the economy's part of the game scene is made of.
struct EconomyPieces {
    StorageController* storage = nullptr;
    StorageBrillUnit* gemSlot = nullptr;
    WildFarmStorage* haul = nullptr;
    SaleAllStorageAlert* saleAll = nullptr;
    engine::GameObject* storageWindow = nullptr;  // the storage screen, hidden until navigated to

    StorageWindowParts WindowParts() const { return {storageWindow, storage, gemSlot, haul, saleAll}; }
};

// Builds the economy into the scene being built: the storage window with its header, rows copied
// from a row template, the sale-all cell and pop-up, the gem slot, the haul's effect and result
// alert (all views in code, hidden until shown), then the controllers. The storage's chest and
// new-resource popups are the world screens'. The configuration must be loaded.
EconomyPieces BuildEconomy();

}  // namespace Korvel::Delvmar
