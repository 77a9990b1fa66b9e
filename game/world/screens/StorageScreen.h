#pragma once

#include "platform/ui/Controls.h"

namespace Korvel::Delvmar {

class StorageController;
class StorageBrillUnit;
class WildFarmStorage;
class SaleAllStorageAlert;

// What the storage window shows: the window and the economy's pieces drawn in it.
struct StorageWindowParts {
    engine::GameObject* storageWindow = nullptr;
    StorageController* storage = nullptr;
    StorageBrillUnit* gemSlot = nullptr;
    WildFarmStorage* haul = nullptr;
    SaleAllStorageAlert* saleAll = nullptr;
};

// The economy's storage window in the screens' look: its title and close button, the header's
// fill and money, the rows (icon, name, amount over a bar, price, sale button; the lock overlay with
// its study button), the x2 offer's cell, the gem slot and the haul's result. Names and what the
// storage does stay as built. Returns the close button (null without a window).
ui::Button* DressStorageWindow(const StorageWindowParts& economy);

// The Main scene's on-screen part: the dressing; DELVMAR_OPEN_SCREEN=storage opens the window at start.
ui::Button* AddStorageScreen(const StorageWindowParts& economy);

}  // namespace Korvel::Delvmar
