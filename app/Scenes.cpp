#include "app/AppRun.h"

#include "platform/engine/Scene.h"

namespace app {

// The start-up scene is empty until the framework is wired in here.
StartUp AppStartUp() {
    return {[] { engine::SceneManager::RegisterScene("Main", [](engine::Scene&) {}); }, "Main"};
}

}  // namespace app
