#pragma once

#include <memory>

namespace sdk::ads {
class DesktopMediationSdk;
}

namespace app {

// In a window, the desktop test advert that is open covers the screen with its kind, the seconds
// it has left and a close button (the player's close; a rewarded advert closed before its end
// pays nothing). Kept across scene loads.
void MakeTestAdvertScreen(std::weak_ptr<sdk::ads::DesktopMediationSdk> ads);

}  // namespace app
