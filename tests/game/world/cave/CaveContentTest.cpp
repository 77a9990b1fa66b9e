/*
 * Checks the shipped cave assets against the code that reads them, then runs a whole cave built
 * from those assets. The fixture puts a picture-less "game" atlas into the shared UICache before
 * content is loaded and takes it out again afterwards, so sprite lookups resolve during a test.
 * One test walks the loaded CaveContent list by list, per location and per drill level. The other
 * plays ten seconds of frames with a location swap and a drill swap on the way, and looks at
 * leaks, wall curves, scrolling and logged errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "foundation/assets/UICache.h"
#include "game/core/events/EventManager.h"
#include "game/world/cave/CaveScene.h"
#include "game/world/cave/CaveSettings.h"
#include "game/world/cave/CaveTexts.h"
#include "platform/engine/Files.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Scene.h"
#include "tests/game/world/cave/CaveTestSupport.h"

using namespace Korvel::Delvmar;

namespace {

using cavetest::kAssets;
using cavetest::Read;
using cavetest::SheetAtlas;

class CaveContentTest : public cavetest::CaveTest {
protected:
    void SetUp() override {
        CaveTest::SetUp();
        // The atlas has to be registered before CaveContent::Load runs in the test bodies, and
        // TearDown removes it before the base fixture is torn down, because the cache is a
        // singleton that outlives a single test.
        Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("game", SheetAtlas());
    }
    void TearDown() override {
        Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("game");
        CaveTest::TearDown();
    }
};

TEST_F(CaveContentTest, EveryLocationAndDrillLevelHasItsPieces) {
    const CaveContent content = CaveContent::Load(kAssets);
    // The game config's location list sets the expected count, so adding a location there without
    // its cave art fails here.
    const size_t locations = Read(kAssets / "defaults" / "game_config.json")["Location"].size();
    EXPECT_EQ(content.groundTextures.size(), locations);
    for (const auto* list : {&content.beamGroundSprites, &content.firstSideSprites, &content.secondSideSprites}) {
        // A fatal check, because the loop over locations further down indexes these lists with the
        // same n as the ground textures.
        ASSERT_EQ(list->size(), content.groundTextures.size());
        for (const auto& s : *list) EXPECT_NE(s, nullptr);
    }
    for (size_t n = 0; n < locations; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(content.groundTextures[n]->rect.height, 512.0f);
        for (const auto& wall : {content.firstSideSprites[n], content.secondSideSprites[n]}) {
            EXPECT_GE(wall->rect.height, 256.0f);
            EXPECT_LE(wall->rect.height, 512.0f);
        }
        for (int k = 0; k < 3; ++k)
            EXPECT_NE(SheetAtlas()->operator[]("cave_bg_" + std::to_string(n) + "_" + std::to_string(k)), nullptr);
    }
    ASSERT_NE(content.stone, nullptr);

    const auto palette = ParseStonePalette(content.stonePalette);
    EXPECT_EQ(palette.size(), content.groundTextures.size());
    // Equal colours collapse into one set entry, so the sizes match only if no two locations share
    // a stone colour.
    std::set<std::vector<float>> distinct;
    for (const auto& c : palette) distinct.insert({c.r, c.g, c.b});
    EXPECT_EQ(distinct.size(), palette.size());

    EXPECT_EQ(content.groundMeshes.size(), 6u);
    ASSERT_EQ(content.curveInfo.size(), content.groundMeshes.size());
    // Starts wider than a shaft should be, so the first level passes and each later one is
    // compared with the level before it.
    float previousWidth = 1e9f;
    for (size_t level = 0; level < content.curveInfo.size(); ++level) {
        SCOPED_TRACE(level);
        auto curve = ParseWallCurveText(content.curveInfo[level]);
        ASSERT_TRUE(curve);
        std::vector<engine::Vector3> left, right;
        // A ground height of 0 leaves the anchors at their authored y; here it matters only that
        // both walls get at least one point.
        SplitWalls(*curve, 0, left, right);
        EXPECT_FALSE(left.empty());
        EXPECT_FALSE(right.empty());
        // The shaft narrows from level to level.
        const float width = curve->rightStart.x - curve->leftStart.x;
        EXPECT_LT(width, previousWidth);
        previousWidth = width;
        EXPECT_FALSE(content.groundMeshes[level]->triangles().empty());
    }
    const CaveSettings settings = ReadCaveSettings(content.settings);
    EXPECT_EQ(settings.stoneCount, 12);
    EXPECT_EQ(settings.curves, 4);
    EXPECT_EQ(settings.backgroundParallax, 0.5f);
    EXPECT_EQ(settings.right.alignment, 1);
}

size_t LiveObjects() {
    size_t count = 0;
    // A std::function, since a plain lambda cannot call itself by name; it counts the object
    // passed in and then descends into its children.
    std::function<void(engine::GameObject*)> walk = [&](engine::GameObject* o) {
        ++count;
        for (auto* c : o->Children()) walk(c);
    };
    for (auto* scene : engine::SceneManager::LoadedScenes())
        for (auto* root : scene->RootObjects()) walk(root);
    return count;
}

TEST_F(CaveContentTest, MineSceneSmoke) {
    // Opened before the scene is loaded, so errors logged while the cave is being built count as
    // well as those from the frames.
    engine::LogCapture log;
    engine::SceneManager::RegisterScene("Main", [](engine::Scene&) { BuildCave(CaveContent::Load(kAssets)); });
    engine::SceneManager::LoadScene("Main");
    auto* cave = engine::GameObject::Find("Cave/CaveController")->GetComponent<CaveController>();
    size_t bound = 0;
    // 600 frames of 1/60 s are ten seconds: the location changes after two of them and the drill
    // after four, which leaves six seconds for leftovers of either swap to show up in the object
    // count.
    for (int frame = 0; frame < 600; ++frame) {
        cave->scrollSpeed = 600.0f;  // as the mining loop writes it
        if (frame == 120) Korvel::Delvmar::Managers::EventManager::LocationSwapEvent(3);
        if (frame == 240) Korvel::Delvmar::Managers::EventManager::BoerSwapEvent(4);
        Frames(1, 1.0 / 60.0);
        // The baseline is taken after one full second, once the columns and strips exist, and
        // before either swap. The 12 equals the stoneCount that the settings test expects.
        if (frame == 59) bound = LiveObjects() + 12;  // and at most the pool's stones more
    }
    EXPECT_LE(LiveObjects(), bound);
    auto* ground = engine::GameObject::Find("Cave/GroundController")->GetComponent<GroundController>();
    // The location number is a zero-based index, so event 3 ends on the texture with suffix 3.
    EXPECT_EQ(ground->caveGroundController->material->mainTexture()->name, "cave_ground_3");
    EXPECT_EQ(ground->leftCurve->pointCount(), ground->leftCurvePoints.size());
    EXPECT_GT(ground->caveGroundController->material->GetFloat("_Offset"), 0.0f);
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

}  // namespace
