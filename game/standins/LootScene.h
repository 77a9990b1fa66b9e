#pragma once

#include <vector>

#include "game/core/loot/LootSceneSettings.h"

namespace engine {
class GameObject;
}

namespace Korvel::Delvmar {

class GameConfigurationManager;
class Spawner;
namespace Drop {
class Booster;
class Loot;
}  // namespace Drop

// What BuildLoot made.
struct LootPieces {
    Spawner* spawner = nullptr;
    std::vector<Drop::Loot*> resources;   // one template per "Resources" row
    std::vector<Drop::Booster*> boosters;  // one template per "Boosters" row
    engine::GameObject* templates = nullptr;
};

// The cave's loot in the scene being built: the spawner with a resource template per "Resources"
// row, a booster template per "Boosters" row (kind from "name"), the chest, the resource box with
// its label, the brilliant, and plain tap-effect templates. Built before the storage, so the new
// yields of a kilometre are in place when the storage recomputes the coins per second. When the
// scene starts, the spawner takes the loop controller, the world's idle points and its tap effects
// (the plain ones when the scene has none).
LootPieces BuildLoot();
LootPieces BuildLoot(const LootSceneSettings& settings, const GameConfigurationManager& config);

}  // namespace Korvel::Delvmar
