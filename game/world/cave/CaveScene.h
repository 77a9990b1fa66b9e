#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "game/world/cave/CaveDebris.h"
#include "game/world/cave/CaveScrolling.h"
#include "game/world/cave/GroundController.h"
#include "game/world/cave/Stones.h"

namespace Korvel::Delvmar {

// What the cave of the Main scene is made from: the "game" atlas's cave sprites and the files
// under the assets folder (cave/stone_palette.json, cave/meshes and cave/curves per drill-bit
// level, settings/main_scene.json).
struct CaveContent {
    std::vector<ui::SpritePtr> groundTextures, beamGroundSprites, firstSideSprites, secondSideSprites;
    std::vector<ui::SpritePtr> backgroundTiles;  // the first location's three tiles
    ui::SpritePtr stone;
    std::vector<render2d::MeshPtr> groundMeshes;
    std::vector<std::string> curveInfo;
    std::string stonePalette;
    std::string settings;

    // Sprites are copies at one world unit per sprite pixel of the art's first scale.
    static CaveContent Load(const std::filesystem::path& assets);
};

struct CaveHandles {
    engine::Ref<CaveController> cave;
    engine::Ref<GroundController> ground;
    engine::Ref<StoneEmitterController> stones;
    CaveDebris debris;
};

// The mine's cave: its camera (depth -1, so the cave draws through it while the scene lives),
// the three backgrounds, the two ground strips, the two wall columns, the wall curves and the
// stone emitter, dressed for location 0 and drill-bit level 1 until the game says otherwise.
CaveHandles BuildCave(const CaveContent& content);

// A sprite of the "game" atlas drawn in the world: one world unit per sprite pixel at scale 1.
ui::SpritePtr GameWorldSprite(const std::string& name);

// BuildCave of the content under the engine's assets folder: the Main scene's one call.
CaveHandles BuildMineCave();

}  // namespace Korvel::Delvmar
