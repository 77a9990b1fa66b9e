#include "app/AppRun.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "app/DesktopPlatform.h"
#include "app/TestAdvertScreen.h"
#include "app/TestStoreScreen.h"
#include "platform/engine/Application.h"
#include "platform/engine/BackgroundTasks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"
#include "platform/net/HttpClient.h"
#include "platform/window/Presenter.h"

#ifndef DELVMAR_DEFAULT_ASSETS_DIR
#define DELVMAR_DEFAULT_ASSETS_DIR "assets"
#endif

namespace app {
namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int) { stopSignal = 1; }

// The ways a run is ended from outside: each one goes through the app's quit, which saves.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Ignored: a closed log pipe (SIGPIPE) or a file size limit (SIGXFSZ) only fails that write.
constexpr int kIgnoredSignals[] = {SIGPIPE, SIGXFSZ};

void InstallSignals(bool install) {
    for (int signal : kStopSignals) std::signal(signal, install ? OnStopSignal : SIG_DFL);
    for (int signal : kIgnoredSignals) std::signal(signal, install ? SIG_IGN : SIG_DFL);
}

int RunFrames(const AppOptions& options, const StartUp& startUp);

}  // namespace

bool IoUnderWay(engine::Engine& engine) {
    if (net::HttpClient::Main().InFlight() > 0) return true;
    return engine.HasService<engine::BackgroundTasks>() && engine.Service<engine::BackgroundTasks>().Busy();
}

bool RunsHeadless(const AppOptions& options) { return options.headless; }
bool NobodyAtWindow(const AppOptions& options) { return options.headless || !options.screenshot.empty(); }

int RunApp(const AppOptions& options, const StartUp& startUp) {
    // Everything the run creates is the player's alone: folders 0700, files 0600.
    const mode_t previousMask = ::umask(077);
    stopSignal = 0;
    InstallSignals(true);
    const int code = RunFrames(options, startUp);
    InstallSignals(false);
    ::umask(previousMask);
    return code;
}

namespace {
int RunFrames(const AppOptions& options, const StartUp& startUp) {
    engine::EngineOptions eo;
    eo.dataDir = options.dataDir;
    eo.assetsDir = options.assetsDir.empty() ? std::filesystem::path(DELVMAR_DEFAULT_ASSETS_DIR) : options.assetsDir;
    const bool drawn = !RunsHeadless(options);
    const bool shot = !options.screenshot.empty();

    engine::Engine engine(eo);
    engine::Random::SeedFromEntropy();
    // Made before the scenes so that the screen has the window's size; gone before the engine.
    std::unique_ptr<window::Presenter> presenter;
    if (drawn) {
        window::PresenterOptions po;
        po.width = options.windowWidth;
        po.height = options.windowHeight;
        po.offscreen = shot;
        po.audio = !shot;  // a screenshot run is heard by nobody
        std::string error;
        presenter = window::Presenter::Create(po, error);
        if (!presenter) {
            std::fprintf(stderr, "delvmar: %s\n", error.c_str());
            return 2;
        }
    }
    // Declared after the engine: uninstalled while the engine still exists.
    DesktopPlatform platform(NobodyAtWindow(options), options.launchLink);
    if (drawn) MakeTestAdvertScreen(platform.Ads());
    if (drawn) MakeTestStoreScreen(platform.Store());
    if (startUp.registerScenes) startUp.registerScenes();
    if (!startUp.firstScene.empty() && !engine::SceneManager::LoadScene(startUp.firstScene)) return 1;

    // Headless frames advance by the target frame rate's step as fast as they can be computed;
    // otherwise each frame waits for its moment, so game time runs with the wall clock.
    auto next = std::chrono::steady_clock::now();
    int code = 0;
    for (long long frame = 0; !options.frames || frame < *options.frames; ++frame) {
        const double step = engine.FrameStep();
        for (long long pressAt : options.backPressFrames)
            if (pressAt == frame) engine::Input::PressKey(engine::KeyCode::Escape);
        for (const auto& purchase : options.testPurchases)
            if (purchase.frame == frame) platform.StartTestPurchase(purchase.sku);
        if (presenter) presenter->PumpEvents();
        engine.Tick(step);
        if (stopSignal != 0) engine::Application::Quit();
        if (engine.QuitRequested()) break;
        if (presenter && (!shot || frame + 1 == *options.frames)) presenter->Draw();
        if (shot && frame + 1 == *options.frames) {
            std::string error;
            if (presenter->SaveScreenshot(options.screenshot, error)) {
                engine::LogInfo("Screenshot of frame " + std::to_string(frame + 1) + " written to " + options.screenshot.string());
            } else {
                engine::LogError("Screenshot: " + error);
                code = 1;
            }
        }
        if (!drawn || shot) {
            // While I/O is under way an unpaced frame takes at most its real step, so answers and
            // background work land after as many frames as on a device, however busy the machine.
            // Background work alone is waited on, not slept through: a read that ends early lets
            // the frame go on at once, in the same frame it would have landed in.
            const auto stepTime = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(step));
            if (net::HttpClient::Main().InFlight() > 0) {
                std::this_thread::sleep_for(stepTime);
            } else if (engine.HasService<engine::BackgroundTasks>()) {
                engine.Service<engine::BackgroundTasks>().WaitIdleFor(stepTime);
            }
        } else {
            next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(step));
            const auto now = std::chrono::steady_clock::now();
            if (next > now) {
                std::this_thread::sleep_until(next);
            } else {
                next = now;  // a slow frame does not make the next ones rush
            }
        }
    }
    engine.Shutdown();
    return code;
}
}  // namespace

}  // namespace app
