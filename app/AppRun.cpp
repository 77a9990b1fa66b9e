#include "app/AppRun.h"

#include <fmt/format.h>

#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Scene.h"

#ifndef DELVMAR_DEFAULT_ASSETS_DIR
#define DELVMAR_DEFAULT_ASSETS_DIR "assets"
#endif

namespace app {

int RunApp(const AppOptions& options, const StartUp& startUp) {
    engine::EngineOptions eo;
    eo.dataDir = options.dataDir;
    eo.assetsDir = options.assetsDir.empty() ? std::filesystem::path(DELVMAR_DEFAULT_ASSETS_DIR) : options.assetsDir;
    if (!options.headless) engine::LogInfo("no window presenter yet; running headless");

    engine::Engine engine(eo);
    engine::Random::SeedFromEntropy();
    if (startUp.registerScenes) startUp.registerScenes();
    if (!startUp.firstScene.empty() && !engine::SceneManager::LoadScene(startUp.firstScene)) return 1;

    // Headless frames advance by the target frame rate's step; time comes only from these steps.
    for (long long frame = 0; !options.frames || frame < *options.frames; ++frame) {
        engine.Tick(engine.FrameStep());
        if (engine.QuitRequested()) break;
    }
    engine.Shutdown();
    return 0;
}

}  // namespace app
