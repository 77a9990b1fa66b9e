/*
 * Binds the motion readers to the scene's game controller through a handle, so after the
 * controller is destroyed the cave reads as still and not paused.
 */
#include "game/world/camera/MineMotion.h"

#include "game/core/loop/GameController.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

MineMotion MineMotion::OfSceneGameController() {
    GameController* game = GameController::OfScene();
    if (game == nullptr) return {};
    const engine::Ref<GameController> handle(game);
    MineMotion motion;
    motion.caveSpeed = [handle] { return handle ? handle->GetCaveSpeed() : 0.0f; };
    motion.paused = [handle] { return handle && handle->GetPauseState(); };
    return motion;
}

}  // namespace Korvel::Delvmar
