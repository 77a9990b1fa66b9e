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

// The scenes of the app (app/Scenes.cpp).
StartUp AppStartUp();

// Starts the engine on the options, loads the first scene, drives frames until the frame
// count is reached or the app asks to quit, shuts down. Returns the process exit code.
int RunApp(const AppOptions& options, const StartUp& startUp);

}  // namespace app
