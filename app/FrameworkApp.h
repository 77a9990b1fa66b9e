#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/AppOptions.h"
#include "app/AppRun.h"

namespace app {

// The app on the framework: the start-up scene with the atlas caches, the framework's root waiting
// for them, the service canvas and the app controller, then the game's "Main" scene. Until the
// game core exists a stand-in game is launched.
struct FrameworkApp {
    StartUp startUp;
    // Set by a headless run whose start-up failed after its retries.
    std::shared_ptr<int> exitCode = std::make_shared<int>(0);
};

// Reads the settings (the file given on the command line, else the shipped one); nullopt with a
// message when they cannot be read.
std::optional<FrameworkApp> MakeFrameworkApp(const AppOptions& options, std::string& error);

}  // namespace app
