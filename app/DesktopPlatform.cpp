#include "app/DesktopPlatform.h"

#include <chrono>
#include <utility>

#include "platform/android/DesktopAndroidBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/sdk/ads/MediationSdk.h"
#include "platform/sdk/analytics/AnalyticsSdks.h"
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

    sdk::ads::DesktopAdsOptions adsOptions;
    adsOptions.headless = headless;
    ads_ = std::make_shared<sdk::ads::DesktopMediationSdk>(adsOptions);
    sdk::ads::SetActive(ads_);
    // Advert time runs on real frame time, whatever the game's time scale.
    adsHook_ = engine::Engine::Current().AddFrameHook(engine::FramePhase::Update, [weak = std::weak_ptr(ads_)] {
        if (auto live = weak.lock()) live->Update(engine::Time::UnscaledDeltaTime());
    });

    sdk::notifications::SetActive(std::make_shared<sdk::notifications::DesktopNotificationsManager>(
        data, [] { return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()); }));
    sdk::vibration::SetActive(std::make_shared<sdk::vibration::DesktopVibrator>());

    // The test store sells the game's products; nobody chooses at a window yet, so every
    // purchase is bought.
    sdk::store::DesktopStoreOptions storeOptions;
    storeOptions.catalogFile = (engine::Paths::AssetsDir() / "store" / "desktop_store.json").string();
    storeOptions.stateFile = (data / "store.json").string();
    store_ = std::make_shared<sdk::store::DesktopStore>(storeOptions);
    sdk::store::SetActive(store_);
    storeHook_ = engine::Engine::Current().AddFrameHook(engine::FramePhase::Update, [weak = std::weak_ptr(store_)] {
        if (auto live = weak.lock()) live->Update(engine::Time::UnscaledDeltaTime());
    });
}

DesktopPlatform::~DesktopPlatform() {
    if (engine::Engine::HasCurrent()) {
        engine::Engine::Current().RemoveFrameHook(adsHook_);
        engine::Engine::Current().RemoveFrameHook(storeHook_);
        engine::Application::SetUrlOpener(nullptr);
    }
    sdk::store::SetActive(nullptr);
    sdk::vibration::SetActive(nullptr);
    sdk::notifications::SetActive(nullptr);
    sdk::ads::SetActive(nullptr);
    sdk::analytics::SetActive({});
    sdk::crash::SetActive(nullptr);
    android::SetActive(nullptr);
    // Installed by the play-service feature from the app's services.
    gameservices::SetActive(nullptr);
}

}  // namespace app
