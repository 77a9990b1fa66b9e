/*
 * Compares how the mine looks on three screens, each with its own graphic scale. For each one the
 * fixture registers an atlas and a scale selector, builds the cave, the drill and the loot, and
 * reduces them to a MineLook: widths as shares of the screen and draw keys. The test then checks
 * the drawing order within each look and the equality of the widths between looks. The pictures
 * come from the sheet atlas, enlarged by the scale, so the builders have to cancel that
 * enlargement themselves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/assets/Atlas.h"
#include "foundation/assets/UICache.h"
#include "foundation/ui/IScaleSelector.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/drill/Drill.h"
#include "game/core/drop/Loot.h"
#include "game/core/loot/LootSceneSettings.h"
#include "game/scene/DrillScene.h"
#include "game/scene/Loot.h"
#include "game/world/WorldScene.h"
#include "game/world/cave/CaveScene.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"
#include "platform/engine/Screen.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/render2d/SpriteRenderer.h"
#include "tests/game/world/cave/CaveTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Korvel::Dodevirur::Scale;

// Reports the scale it was made with and ignores detection, so the scale stays tied to the case
// and not to the screen.
class MineScale : public Korvel::Utils::Scaling::IScaleSelector {
public:
    explicit MineScale(Scale s) : scale(s) {}
    Scale GraphicScale() override { return scale; }
    float CurrentScale() override { return static_cast<float>(scale); }
    void DetectScale() override {}
    Scale scale;
};

// The "game" atlas of one graphic scale: every picture that many pixels per pixel of the sheet.
std::shared_ptr<Korvel::Dodevirur::EditableAtlas> AtlasAt(Scale scale) {
    const auto sheet = cavetest::SheetAtlas();
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    const float k = static_cast<float>(scale);
    for (const char* name : {"cave_stone", "mine_drill_body", "mine_drill_bit", "res_0", "icon_gold"}) {
        const ui::SpritePtr found = (*sheet)[name];
        // A name the sheet lacks is left out here; a stone without a picture is then reported in
        // Look.
        if (!found) continue;
        // A copy, so that the sheet's own sprite keeps its rect for the other scales.
        auto copy = std::make_shared<ui::Sprite>(*found);
        // Position and size grow together, as the whole sheet does: at x2 a rect of 10, 20, 30, 40
        // becomes 20, 40, 60, 80.
        copy->rect = {found->rect.x * k, found->rect.y * k, found->rect.width * k, found->rect.height * k};
        atlas->AddSprite(copy);
    }
    return atlas;
}

using DrawKey = std::pair<int, int>;  // sorting layer, then order
// Pairs compare by layer first and by order only within equal layers, so {0, 50} is less than {1,
// 0}, just as it is drawn earlier.
DrawKey KeyOf(const render2d::SpriteRenderer& r) { return {r.sortingLayer, r.sortingOrder}; }

// What a player sees of one screen: widths as parts of the screen's width, and the draw keys.
struct MineLook {
    float stone = 0, loot = 0, drill = 0;
    DrawKey stoneKey, lootKey;
    std::vector<DrawKey> drillKeys;
};

class MinePictures : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Kept before anything in SetUp can fail. TearDown runs even after a failed SetUp and puts
        // this directory back for the tests that follow.
        previousAssets = engine::Paths::AssetsDir();
        engine::Paths::SetAssetsDir(cavetest::kAssets);
        const auto config = engine::ReadFile(cavetest::kAssets / "defaults" / "game_config.json");
        ASSERT_TRUE(config);
        LocalizeAndConfigPas::SetConfigurationFile(*config);
        const auto scene = engine::ReadFile(cavetest::kAssets / "settings" / "main_scene.json");
        ASSERT_TRUE(scene);
        lootValues = LootSceneSettings::Parse(*scene);
    }
    void TearDown() override {
        engine::Paths::SetAssetsDir(previousAssets);
        GameTest::TearDown();
    }

    // The cave, the drill and the loot as the Main scene builds them on a w x h screen.
    MineLook Look(int w, int h, Scale scale) {
        // The screen size, atlas and selector are all in place before the first build, so the
        // three builders work under the same conditions.
        engine::Screen::SetSize(w, h);
        auto& cache = Korvel::GameCore::Graphic::UICache::Instance();
        MineScale selector(scale);
        cache.RegisterAtlas("game", AtlasAt(scale));
        cache.RegisterSelector("game", &selector);
        const CaveHandles cave = BuildCave(CaveContent::Load(cavetest::kAssets));
        const Drill::DrillScene drill = BuildDrillScene(nullptr, MineCameraOf(cave));
        const LootPieces loot = BuildLoot(lootValues, GameConfigurationManager::Instance(), {});
        // The selector is a local whose address the cache holds, so it is removed before Look
        // returns.
        cache.UnregisterSelector("game", &selector);
        cache.UnregisterAtlas("game");

        MineLook look;
        const float pixelsPerUnit = cave.cave->cameraScaler->ScreenScale();
        // World width times pixels per unit, divided by the screen's width: 54 units at 1 pixel
        // each on 540 give 0.1, and so do 54 units at 2 pixels each on 1080.
        const auto onScreen = [&](const render2d::SpriteRenderer& r) {
            return r.DrawnSize().x * pixelsPerUnit / static_cast<float>(w);
        };
        auto* stone = cave.stones->stoneTemplate->view->GetGameObject()->GetComponent<render2d::SpriteRenderer>();
        EXPECT_NE(stone->sprite, nullptr);
        look.stone = onScreen(*stone);
        look.stoneKey = KeyOf(*stone);
        auto* ore = loot.resources.at(0)->GetComponent<render2d::SpriteRenderer>();
        look.loot = onScreen(*ore);
        look.lootKey = KeyOf(*ore);
        // The drill has many drawn parts, so the keys of all are gathered, but only MiddleHull
        // gives the width. Renderers without a sprite draw nothing and would only add meaningless
        // keys.
        for (auto* r : drill.drill->GetGameObject()->GetComponentsInChildren<render2d::SpriteRenderer>(true)) {
            if (!r->sprite) continue;
            if (r->GetGameObject()->Name() == "MiddleHull") look.drill = onScreen(*r);
            look.drillKeys.push_back(KeyOf(*r));
        }
        // Skeleton parts are sorted by the same layer and order, so they join the list; those
        // without skeleton data are passed over.
        for (auto* k : drill.drill->GetGameObject()->GetComponentsInChildren<render2d::SkeletonAnimation>(true))
            if (!k->skeletonDataName.empty()) look.drillKeys.push_back({k->sortingLayer, k->sortingOrder});
        return look;
    }

    LootSceneSettings lootValues;
    std::filesystem::path previousAssets;
};

TEST_F(MinePictures, StonesAndLootKeepTheirSizeBesideTheDrillOnEveryScreenAndDrawUnderIt) {
    struct Case {
        int w, h;
        Scale scale;
    };
    // All three screens have the same 9:16 shape, so an equal share of the width also means an
    // equal look in height.
    const Case cases[] = {{540, 960, Scale::x2}, {1080, 1920, Scale::x3}, {1440, 2560, Scale::x4}};
    std::vector<MineLook> looks;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        looks.push_back(Look(c.w, c.h, c.scale));
        const MineLook& look = looks.back();
        // Guards the comparisons further down: widths of 0 in every look would be equal and pass
        // without anything being drawn.
        ASSERT_GT(look.stone, 0.0f);
        ASSERT_GT(look.drill, 0.0f);
        ASSERT_FALSE(look.drillKeys.empty());
        // The drill is drawn over the stones and the loot; the stones fly behind the loot.
        for (const DrawKey& drillKey : look.drillKeys) {
            EXPECT_LT(look.stoneKey, drillKey);
            EXPECT_LT(look.lootKey, drillKey);
        }
        EXPECT_LT(look.stoneKey, look.lootKey);
    }
    // The same part of the screen, so the same size beside the drill, at every graphic scale.
    for (size_t k = 1; k < looks.size(); ++k) {
        SCOPED_TRACE(k);
        // The tolerance is a share of the screen's width: 0.0001 of 1440 pixels is about 0.14
        // pixel.
        EXPECT_NEAR(looks[k].stone, looks[0].stone, 1e-4f);
        EXPECT_NEAR(looks[k].loot, looks[0].loot, 1e-4f);
        EXPECT_NEAR(looks[k].drill, looks[0].drill, 1e-4f);
    }
    // A stone is a pebble beside the drill's body, not a boulder as wide as it.
    EXPECT_LT(looks[0].stone, looks[0].drill * 0.5f);
}

}  // namespace
