#include "app/DesktopPlatform.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "platform/android/DesktopAndroidBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/sdk/ads/MediationSdk.h"
#include "platform/sdk/analytics/AnalyticsSdks.h"
#include "platform/sdk/attribution/AttributionSdk.h"
#include "platform/sdk/crash/CrashReporter.h"
#include "platform/sdk/gameservices/GameServices.h"
#include "platform/sdk/notifications/Notifications.h"
#include "platform/sdk/store/DesktopStore.h"
#include "platform/sdk/vibration/Vibrator.h"

namespace app {

DesktopPlatform::DesktopPlatform(bool headless, std::string launchLink) {
    const auto data = engine::Paths::DataDir();

    // The files directory is the engine's data folder, so the save document stays where it was.
    auto facts = android::DesktopFacts::FromSystem(data.string());
    // A run without a window never starts a browser: links are only logged.
    if (headless) facts.urlOpener.clear();
    facts.launchLink = std::move(launchLink);
    facts.displayFrame = {0, 0, engine::Screen::Width(), engine::Screen::Height()};
    auto bridge = std::make_shared<android::DesktopAndroidBridge>(std::move(facts));
    std::weak_ptr<android::DesktopAndroidBridge> weakBridge = bridge;
    engine::Application::SetUrlOpener([weakBridge](const std::string& url) {
        auto live = weakBridge.lock();
        if (!live) return;
        auto outcome = live->OpenUrl(url);
        if (!outcome.Ok()) engine::LogWarning("The URL was not opened: " + outcome.message);
    });
    android::SetActive(bridge);

    sdk::crash::SetActive(std::make_shared<sdk::crash::DesktopCrashReporter>(data));
    sdk::analytics::SetActive(sdk::analytics::MakeDesktopSdks(data));
    sdk::attribution::SetActive(std::make_shared<sdk::attribution::DesktopAttributionSdk>(data));

    sdk::ads::DesktopAdsOptions adsOptions;
    adsOptions.headless = headless;
    ads_ = std::make_shared<sdk::ads::DesktopMediationSdk>(adsOptions);
    sdk::ads::SetActive(ads_);
    // Advert time runs on real frame time, whatever the game's time scale.
    adsHook_ = engine::Engine::Current().AddFrameHook(engine::FramePhase::Update, [weak = std::weak_ptr(ads_)] {
        if (auto live = weak.lock()) live->Update(engine::Time::UnscaledDeltaTime());
    });

    auto notifications = std::make_shared<sdk::notifications::DesktopNotificationsManager>(
        data, [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); });
    // A save replaces every notification: their file is written once, at the end of the frame.
    notifications->SetWritesDeferred(true);
    notificationsHook_ = engine::Engine::Current().AddFrameHook(
        engine::FramePhase::Destroy, [weak = std::weak_ptr(notifications)] {
            if (auto live = weak.lock()) live->Flush();
        });
    sdk::notifications::SetActive(std::move(notifications));
    sdk::vibration::SetActive(std::make_shared<sdk::vibration::DesktopVibrator>());

    // The test store sells the game's products: at a window the player chooses how each purchase
    // ends (the purchase screen), with nobody there every purchase is bought.
    sdk::store::DesktopStoreOptions storeOptions;
    storeOptions.playerChooses = !headless;
    storeOptions.catalogFile = (engine::Paths::AssetsDir() / "store" / "desktop_store.json").string();
    storeOptions.stateFile = (data / "store.json").string();
    store_ = std::make_shared<sdk::store::DesktopStore>(storeOptions);
    sdk::store::SetActive(store_);
    storeHook_ = engine::Engine::Current().AddFrameHook(engine::FramePhase::Update, [weak = std::weak_ptr(store_)] {
        if (auto live = weak.lock()) live->Update(engine::Time::UnscaledDeltaTime());
    });
}

namespace {
// Stands in for the game's shop behind a scripted purchase: logs how purchases end and confirms
// only the ones bought in this run, so a pending purchase from before stays for the real shop.
class ScriptedShop : public sdk::store::IPurchaseProcessor {
public:
    std::vector<std::string> pendingBefore;  // the unconfirmed purchases' texts at init

    void processPurchase(std::shared_ptr<sdk::store::IProduct> product) override {
        const bool before =
            std::find(pendingBefore.begin(), pendingBefore.end(), product->getJson()) != pendingBefore.end();
        engine::LogInfo("Test store: " + std::string(before ? "pending " : "bought ") + product->getSku());
        if (auto resolver = sdk::store::getPurchaseResolver(); resolver && !before)
            resolver->confirmPendingPurchase(product->getPurchase());
    }
    void purchaseFailed(const std::string& id, const std::string& message) override {
        engine::LogInfo("Test store: " + id + " failed: " + message);
    }
    void purchaseCanceled(const std::string& id) override { engine::LogInfo("Test store: " + id + " canceled"); }
};

class ScriptedItem : public sdk::store::IShopItem {
public:
    explicit ScriptedItem(std::string id) : id_(std::move(id)) {}
    std::string getInAppId() override { return id_; }
    int getProductType() override { return sdk::store::kConsumable; }
    void update(const std::string&, const std::string&, const std::string&) override {}

private:
    std::string id_;
};
}  // namespace

void DesktopPlatform::StartTestPurchase(const std::string& sku) {
    auto item = std::make_shared<ScriptedItem>(sku);
    if (!store_->isInitiated()) {
        auto shop = std::make_shared<ScriptedShop>();
        scriptedShop_ = shop;
        // The records are read at once; what they hold is reported on the next frames.
        store_->init({item}, shop, "", nullptr, nullptr);
        for (const auto& p : store_->Records().unconfirmed) shop->pendingBefore.push_back(p.json);
    }
    engine::LogInfo("Test store: purchase of " + sku + " started");
    store_->purchaseInApp(item);
}

DesktopPlatform::~DesktopPlatform() {
    if (engine::Engine::HasCurrent()) {
        engine::Engine::Current().RemoveFrameHook(adsHook_);
        engine::Engine::Current().RemoveFrameHook(storeHook_);
        engine::Engine::Current().RemoveFrameHook(notificationsHook_);
        engine::Application::SetUrlOpener(nullptr);
    }
    sdk::store::SetActive(nullptr);
    sdk::vibration::SetActive(nullptr);
    sdk::notifications::SetActive(nullptr);
    sdk::ads::SetActive(nullptr);
    sdk::analytics::SetActive({});
    sdk::attribution::SetActive(nullptr);
    sdk::crash::SetActive(nullptr);
    android::SetActive(nullptr);
    // Installed by the play-service feature from the app's services.
    gameservices::SetActive(nullptr);
}

}  // namespace app
