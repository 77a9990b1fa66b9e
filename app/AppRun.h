#pragma once

#include <functional>
#include <string>

#include "app/AppOptions.h"

namespace app {

// What the app runs: scene builders to register and the scene to load first.
struct StartUp {
    std::function<void()> registerScenes;
    std::string firstScene;
};

// Whether nobody is at a window: true with --headless, and for now always, as there is no window
// presenter yet.
bool RunsHeadless(const AppOptions& options);

// Starts the engine on the options, installs the desktop SDKs, loads the first scene, drives
// frames until the frame count is reached or the app asks to quit (also on SIGINT or SIGTERM),
// shuts down. Returns the process exit code.
int RunApp(const AppOptions& options, const StartUp& startUp);

}  // namespace app
