#pragma once

#include "game/core/loop/MainSceneSettings.h"

namespace engine {
class Component;
class GameObject;
}  // namespace engine

namespace Korvel::Delvmar {

class DeepController;
class GameController;
class PowerController;
class StorageController;

// What BuildMiningLoop made.
struct MiningLoopPieces {
    GameController* game = nullptr;
    DeepController* depth = nullptr;
    PowerController* power = nullptr;
    StorageController* storage = nullptr;
};

// The cave the loop scrolls and the stones it shows or hides; either may be null.
struct MiningLoopLinks {
    engine::Component* cave = nullptr;  // an ICaveScroll
    engine::GameObject* stones = nullptr;
    StorageController* storage = nullptr;  // null: one is made on "StorageController"
    // The loop's own depth digits and battery element; off where a HUD brings its own.
    bool ownDepthDigitsAndBattery = true;
    // The loop's own (empty) roulette window; off where the play pieces bring the real one.
    bool ownRouletteWindow = true;
};

// The mining loop in the scene being built: the battery, the depth counter and last the loop
// controller, which starts after them. The scene's values come from
// <assets>/settings/main_scene.json.
MiningLoopPieces BuildMiningLoop(const MiningLoopLinks& links);
MiningLoopPieces BuildMiningLoop(const MainSceneSettings& settings, const MiningLoopLinks& links);

}  // namespace Korvel::Delvmar
