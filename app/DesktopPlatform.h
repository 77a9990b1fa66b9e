#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace sdk::ads {
class DesktopMediationSdk;
}
namespace sdk::store {
class DesktopStore;
class IPurchaseProcessor;
}

namespace app {

// The desktop implementations of the outside SDKs, installed as the process's active ones for
// the lifetime of this object. Made once the engine exists (the files go to its data folder) and
// dropped after the engine has shut down, before the engine itself goes.
class DesktopPlatform {
public:
    // headless: nobody is at a window, so test adverts end by themselves. launchLink: the link
    // the app was opened with (empty: none), as the launch intent's data.
    explicit DesktopPlatform(bool headless, std::string launchLink = {});
    ~DesktopPlatform();
    DesktopPlatform(const DesktopPlatform&) = delete;
    DesktopPlatform& operator=(const DesktopPlatform&) = delete;

    // The test adverts, for the screen that shows the open one.
    std::weak_ptr<sdk::ads::DesktopMediationSdk> Ads() const { return ads_; }
    // The test store, for the screen that shows the open purchase.
    std::weak_ptr<sdk::store::DesktopStore> Store() const { return store_; }
    // Scripted input: a purchase of sku as a shop would start it. A store nobody has initialised
    // yet is initialised for it with a listener that logs how the purchase ends.
    void StartTestPurchase(const std::string& sku);

private:
    std::shared_ptr<sdk::ads::DesktopMediationSdk> ads_;
    int adsHook_ = 0;
    std::shared_ptr<sdk::store::DesktopStore> store_;
    std::shared_ptr<sdk::store::IPurchaseProcessor> scriptedShop_;
    int storeHook_ = 0;
    int notificationsHook_ = 0;
};

}  // namespace app
