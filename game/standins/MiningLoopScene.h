#pragma once

#include <filesystem>

#include "game/core/loop/MainSceneSettings.h"

namespace Korvel::Delvmar {

class DeepController;
class GameController;
class PowerController;
class StorageController;
class StandInCave;

// What BuildMiningLoop made.
struct MiningLoopPieces {
    GameController* game = nullptr;
    DeepController* depth = nullptr;
    PowerController* power = nullptr;
    StorageController* storage = nullptr;
    StandInCave* cave = nullptr;
};

// Reads the scene's values (a missing or damaged file: the defaults, with a warning).
MainSceneSettings ReadMainSceneSettings(const std::filesystem::path& file);

// The mining loop of the game scene "Main", in the scene being built: the notifications manager,
// the cave, the storage (the object "StorageController" when the scene has one already), the
// battery, the depth counter, the stand-in location controller, beam spawner and shop, and last the
// loop controller, which starts after them. The scene's values come from
// <assets>/settings/main_scene.json.
MiningLoopPieces BuildMiningLoop();
MiningLoopPieces BuildMiningLoop(const MainSceneSettings& settings);

}  // namespace Korvel::Delvmar
