#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/FrameworkRoot.h"
#include "framework/startup/AppController.h"

namespace app {

// What the start-up scene needs from the resource caches and the bundle manager.
struct StartupCaches {
    // The "core" and "game" atlas caches; the framework waits for them before any feature starts.
    std::vector<std::shared_ptr<IWaitingCache>> waiting;
    // The bundle manager's pre-caching step.
    std::shared_ptr<IBundlerCache> bundler;
};

// Makes, in the current scene, the bundle manager (its base is the parent of bundlesDir), the
// scale selectors of the "core" and "game" keys and the two atlas caches reading
// "<bundlesDir>/<key>_x<n>.bundle".
StartupCaches MakeStartupCaches(const std::filesystem::path& bundlesDir);

}  // namespace app
