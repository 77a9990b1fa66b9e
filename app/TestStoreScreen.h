#pragma once

#include <memory>

namespace sdk::store {
class DesktopStore;
}

namespace app {

// In a window, the desktop test store's open purchase covers the screen with the product, its
// price and the player's three choices (buy, cancel, fail); until one is pressed the purchase
// waits. Kept across scene loads.
void MakeTestStoreScreen(std::weak_ptr<sdk::store::DesktopStore> store);

}  // namespace app
