#include "app/OpenClansOnLaunch.h"

#include "game/core/start/ApplicationController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

namespace app {

void OpenClansOnLaunch::Update() {
    if (engine::SceneManager::GetSceneByName(Korvel::Delvmar::ApplicationController::kGameScene) == nullptr) return;
    // The scene's own Start runs first; the screen opens over a launched game.
    if (!sceneSeen_) {
        sceneSeen_ = true;
        return;
    }
    if (auto* controller = controller_.Get()) {
        if (page_) controller->OpenClanFragment(*page_);
        else controller->OpenClans();
    }
    engine::Destroy(this);
}

}  // namespace app
