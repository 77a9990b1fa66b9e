#pragma once

#include <vector>

#include "game/core/loot/LootSceneSettings.h"

namespace engine {
class GameObject;
}

namespace Korvel::Delvmar {

class GameConfigurationManager;
class GameController;
class SpawnResPointBase;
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

// What the loot is linked to; any may be null.
struct LootLinks {
    GameController* game = nullptr;
    // The world's flying icon and count text: the loop copies them for every tap.
    engine::GameObject* tapIcon = nullptr;
    engine::GameObject* tapText = nullptr;
    SpawnResPointBase* leftIdlePoint = nullptr;
    SpawnResPointBase* rightIdlePoint = nullptr;
};

// The cave's loot in the scene being built: the spawner with a resource template per "Resources"
// row, a booster template per "Boosters" row (kind from "name"), the chest, the resource box with
// its label and the brilliant. Pictures are sized in world units: the atlas's graphic scale only
// chooses their resolution. The loop takes the world's tap effects here.
LootPieces BuildLoot(const LootLinks& links);
LootPieces BuildLoot(const LootSceneSettings& settings, const GameConfigurationManager& config, const LootLinks& links);

// Sprite pixels per world unit of a loot picture drawn from an atlas of the given graphic scale:
// the same world size at every scale (the size of the x2 pictures at spriteScale).
float LootPixelsPerUnit(float spriteScale, float graphicScale);

}  // namespace Korvel::Delvmar
