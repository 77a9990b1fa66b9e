#pragma once

#include <functional>
#include <string>

#include "app/AppOptions.h"

namespace engine {
class Engine;
}

namespace app {

// What the app runs: scene builders to register and the scene to load first.
struct StartUp {
    std::function<void()> registerScenes;
    std::string firstScene;
};

// Whether the screens are left out: true with --headless. A window or a screenshot run builds the
// screens and draws them.
bool RunsHeadless(const AppOptions& options);
// Whether nobody is at a window to answer (headless or drawing a screenshot).
bool NobodyAtWindow(const AppOptions& options);

// Requests in flight or a background task at work: an unpaced frame then takes its real step.
bool IoUnderWay(engine::Engine& engine);

// Starts the engine on the options, opens the window (or the offscreen screen of a screenshot),
// installs the desktop SDKs, loads the first scene, drives frames until the frame count is reached
// or the app asks to quit (also on SIGINT, SIGTERM or SIGHUP, or when the window closes), shuts
// down. SIGPIPE and SIGXFSZ are ignored, so a closed log pipe only drops that line. Returns the
// process exit code: 2 when no display can be opened or the font is missing.
int RunApp(const AppOptions& options, const StartUp& startUp);

}  // namespace app
