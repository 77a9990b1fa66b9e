#pragma once
// One process of the game on a data folder for the whole-game tests and benchmarks: the engine,
// the desktop SDKs and the app's scenes, driven frame by frame as app/AppRun does headless. No
// test framework here: a failed start is a log line, Error() and ReachTheGame() false.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/AppRun.h"
#include "app/DesktopPlatform.h"
#include "app/FrameworkApp.h"
#include "backend/clock/TimeModule.h"
#include "backend/referrals/ReferalsModule.h"
#include "framework/core/DOZA.h"
#include "game/core/attribution/AttributionEvents.h"
#include "game/core/save/GameSave.h"
#include "game/world/ads/AdvertServices.h"
#include "game/world/managers/NotificationsManager.h"
#include "platform/android/AndroidBridge.h"
#include "platform/android/DesktopAndroidBridge.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace gameprocess {

using namespace Korvel::Delvmar;
namespace fs = std::filesystem;

inline constexpr double kStep = 1.0 / 60.0;
inline constexpr int64_t kUptimeMillis = 3'600'000;

// What a process of the game holds outside its engine: reset before each start, as a new process
// would begin.
inline void ResetProcessState() {
    gametest::ResetGameStatics();
    DOZA::Reset();
    AttributionEvents::ResetForTests();
    AdvertAttribution::ResetForTests();
    NotificationsManager::ResetForTests();
    TimeModule::Dispose();
}

template <typename T>
T* Named(const char* name) {
    engine::GameObject* object = engine::GameObject::Find(name);
    return object != nullptr ? object->GetComponent<T>() : nullptr;
}

// One run of the app on a data folder: the engine, the desktop SDKs and the app's scenes, driven
// frame by frame as app/AppRun does headless.
class GameProcess {
public:
    // onScreen: the scene with its screens (HUD, shop, windows) as a window shows it, still with
    // nobody at the window (adverts and purchases end by themselves). stillUptime: the device's
    // uptime stands still (see below); false: it runs with the machine's.
    explicit GameProcess(const fs::path& data, bool onScreen = false, bool stillUptime = true) {
        ResetProcessState();
        engine::EngineOptions eo;
        eo.dataDir = data;
        eo.assetsDir = fs::path(DELVMAR_SOURCE_DIR) / "assets";
        engine_ = std::make_unique<engine::Engine>(eo);
        platform_ = std::make_unique<app::DesktopPlatform>(/*headless=*/true);
        auto facts = android::DesktopFacts::FromSystem(data.string());
        facts.urlOpener.clear();
        // The device's uptime stands still: the next process starts within the second of the last
        // save, so no time away is replayed and the restored game is the saved one.
        if (stillUptime) facts.elapsedRealtimeMillis = [] { return kUptimeMillis; };
        android::SetActive(std::make_shared<android::DesktopAndroidBridge>(std::move(facts)));
        app::AppOptions options;
        options.headless = !onScreen;
        options.dataDir = data;
        options.assetsDir = eo.assetsDir;
        options.bundlesDir = fs::path(DELVMAR_BINARY_DIR) / "bundles";
        std::string error;
        auto framework = app::MakeFrameworkApp(options, error);
        if (!framework) {
            error_ = "the app was not made: " + error;
            engine::LogError("GameProcess: " + error_);
            return;
        }
        framework->startUp.registerScenes();
        started_ = engine::SceneManager::LoadScene(framework->startUp.firstScene);
        if (!started_) error_ = "the first scene did not load";
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;
    ~GameProcess() {
        engine_->Shutdown();
        Referals::ReferalsModule::Dispose();
        platform_.reset();
        engine_.reset();
        ResetProcessState();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine_->Tick(kStep);
            // Answers and background work land after real time, as on a device.
            if (app::IoUnderWay(*engine_)) std::this_thread::sleep_for(ioWait_);
        }
    }
    // Frames until done() holds, at most limit; whether it held.
    template <typename Done>
    bool FramesUntil(Done done, int limit) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }
    // Frames until the "Main" scene has run its first frame with every saving component in place
    // (and, when given, until ready() holds too, at most 60 frames more).
    bool ReachTheGame(const std::function<bool()>& ready = {}) {
        return started_ && FramesUntil([] { return MySaveManager::GameSceneRunning(); }, 3000) &&
               (!ready || FramesUntil(ready, 60));
    }
    // Why the process did not start; empty when it did.
    const std::string& Error() const { return error_; }
    // The real time a frame waits while reads or answers are under way (a frame's by default).
    void SetIoWait(std::chrono::duration<double> wait) { ioWait_ = wait; }

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<app::DesktopPlatform> platform_;
    bool started_ = false;
    std::string error_;
    std::chrono::duration<double> ioWait_{kStep};
};

}  // namespace gameprocess
