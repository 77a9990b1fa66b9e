/*
 * Checks that the shipped skeleton pictures load completely, that the garage and the mine show the
 * right ones, and that a damaged file leaves pictures empty. The fixture starts an engine on the
 * shipped assets, fills an atlas with sprites named in the shipped sheets, registers it as "game"
 * and only then loads the skeletons into the shared library. Tests look skeletons up there by
 * name, or build a picture or scene and let frames run. Atlas cache, skeleton library and game
 * statics are shared by the whole process, so teardown unregisters the atlas and resets the
 * statics.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/assets/Atlas.h"
#include "foundation/assets/UICache.h"
#include "game/core/config/GameConfiguration.h"
#include "game/core/drill/DrillScene.h"
#include "game/core/drill/DrillSceneSettings.h"
#include "game/core/drill/UIDrilla.h"
#include "game/core/drill/Drill.h"
#include "game/scene/DrillScene.h"
#include "game/scene/SkeletonPictures.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"
#include "platform/render2d/SkeletonAnimation.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

const std::filesystem::path kSource(DELVMAR_SOURCE_DIR);

// The shipped game atlas's sheets of the drill, as named sprites; the shipped skeletons loaded
// from the assets folder.
class SkeletonPictures : public ::testing::Test {
protected:
    // The order matters: statics are reset first, the engine must know the assets folder before
    // anything is loaded, and the atlas is registered before the skeletons, whose parts are
    // expected to point at its sprites.
    void SetUp() override {
        gametest::ResetGameStatics();
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "skeleton-pictures";
        options.assetsDir = kSource / "assets";
        engine_ = std::make_unique<engine::Engine>(options);
        atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
        for (const char* sheet : {"skeletons", "ui", "garage_drill"}) {
            const auto text = engine::ReadFile(kSource / "assets" / "atlases" / "game" / (std::string(sheet) + ".sprites.json"));
            ASSERT_TRUE(text) << sheet;
            const auto json = engine::ReadJson(*text);
            ASSERT_TRUE(json) << sheet;
            for (const auto& entry : (*json.value)["sprites"]) {
                auto sprite = std::make_shared<ui::Sprite>();
                sprite->name = entry["name"].get<std::string>();
                // The rectangle is a placeholder shared by all sprites; the tests compare names
                // and object identity, not areas.
                sprite->rect = {0, 0, 8, 8};
                atlas->AddSprite(sprite);
                // Remembers just the names from the skeletons sheet, so the first test can later
                // find sprites there that no skeleton uses.
                if (std::string(sheet) == "skeletons") skeletonSheet.insert(sprite->name);
            }
        }
        Korvel::GameCore::Graphic::UICache::Instance().RegisterAtlas("game", atlas);
        engine::LogCapture log;
        loaded = LoadSkeletonPictures();
        // Whatever was logged above Info level during loading is kept here, because the capture
        // ends with setup. The first test expects none.
        for (const auto& line : log.Lines())
            if (line.level != engine::LogLevel::Info) problems.push_back(line.text);
    }
    void TearDown() override {
        Korvel::GameCore::Graphic::UICache::Instance().UnregisterAtlas("game");
        engine_.reset();
        gametest::ResetGameStatics();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) engine_->Tick(1.0 / 60.0);
    }

    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<Korvel::Dodevirur::EditableAtlas> atlas;
    std::set<std::string> skeletonSheet;
    size_t loaded = 0;
    std::vector<std::string> problems;
};

TEST_F(SkeletonPictures, TheShippedSkeletonsLoadWholeWithTheirArtFromTheSheet) {
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_GT(loaded, 0u);
    // Every skeleton the garage's picture can choose, for every band, with every part's sprite
    // the atlas's own; every sprite of the sheet is used.
    const auto text = engine::ReadFile(kSource / "assets" / "settings" / "main_scene.json");
    ASSERT_TRUE(text);
    const auto s = Drill::DrillSceneSettings::Read(*text);
    std::set<std::string> used;
    // An ASSERT inside this lambda leaves the lambda, not the test, so a missing skeleton ends its
    // own group of names while the later groups are still checked.
    const auto checkNamed = [&](const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            const auto data = ui::SkeletonLibrary::Find(name);
            ASSERT_TRUE(data) << name;
            EXPECT_FALSE(data->parts.empty()) << name;
            for (const auto& part : data->parts) {
                // Compares pointers, not contents: a part must share the very sprite object the
                // atlas holds, and a copy with the same name would fail.
                EXPECT_EQ(part.sprite, (*atlas)[part.sprite->name]) << name << ": " << part.sprite->name;
                used.insert(part.sprite->name);
            }
        }
    };
    // Expands a name pattern for the bands 0 to bands - 1, so each band the picture can reach must
    // have its skeleton.
    const auto check = [&](const std::string& pattern, int bands) {
        std::vector<std::string> names;
        for (int i = 0; i < bands; ++i) names.push_back(Drill::DrillSceneSettings::Name(pattern, i));
        checkNamed(names);
    };
    check(s.engineSkeleton, Drill::UIDrilla::kPartBands);
    check(s.batterySkeleton, Drill::UIDrilla::kPartBands);
    check(s.hullTopSkeleton, Drill::UIDrilla::kHullBands);
    checkNamed({"mine_ladle_left", "mine_ladle_right"});
    // Equality works both ways: a sheet sprite that no checked skeleton uses fails it, and so does
    // a part whose sprite comes from another sheet.
    EXPECT_EQ(used, skeletonSheet);
}

TEST_F(SkeletonPictures, TheGaragesPictureShowsTheSkeletonsOfTheLevelsBands) {
    auto* canvas = ui::CreateCanvas("Canvas", {1080, 1920});
    Drill::UIDrilla* picture = Drill::BuildDrillPicture(canvas->GetGameObject(), Drill::DrillSceneSettings{});
    // The engine rows fit (level + 1) / 3 in whole numbers: level 1 gives 0, 2 gives 1, 8 gives 3,
    // 47 gives 16 and 89 gives 30. The top hull changes more slowly and is still in band 0 at
    // level 4. The last row goes from 89 down to 4, to show that a picture also returns to lower
    // bands.
    struct Case {
        int engineLvl;  // from 1
        const char* engine;
        const char* battery;
        const char* hullTop;
    } cases[] = {
        {1, "drill_engine_0", "drill_battery_0", "drill_hull_top_0"},
        {2, "drill_engine_1", "drill_battery_1", "drill_hull_top_0"},
        {8, "drill_engine_3", "drill_battery_3", "drill_hull_top_1"},
        {47, "drill_engine_16", "drill_battery_16", "drill_hull_top_5"},
        {89, "drill_engine_30", "drill_battery_30", "drill_hull_top_9"},
        {4, "drill_engine_1", "drill_battery_1", "drill_hull_top_0"},  // back down
    };
    for (const auto& c : cases) {
        // Only the first level varies while the other three stay at 1, yet the battery and the top
        // hull are expected to change with it. One picture serves all rows, so each row also tests
        // replacing the skeleton left by the row before.
        picture->SetAllDetails({c.engineLvl, 1, 1, 1});
        Frames(2);
        for (auto [skeleton, name] : {std::pair{picture->engine.Get(), c.engine}, std::pair{picture->battery.Get(), c.battery},
                                      std::pair{picture->topHull.Get(), c.hullTop}}) {
            ASSERT_NE(skeleton->Data(), nullptr) << c.engineLvl << " " << name;
            EXPECT_EQ(skeleton->Data()->name, name) << c.engineLvl;
            EXPECT_EQ(skeleton->CurrentAnimation(), "Work");
            EXPECT_GT(skeleton->AnimationTime(), 0.0f);  // it plays
        }
    }
}

TEST_F(SkeletonPictures, InTheMineOnlyTheLadlesGetPicturesTheBodyDrawsTheRest) {
    // The mine's scene is built from the game configuration, which the fixture does not load.
    LocalizeAndConfigPas::SetConfigurationFile(*engine::ReadFile(kSource / "assets" / "defaults" / "game_config.json"));
    const Drill::DrillScene scene = BuildDrillScene(nullptr, nullptr);
    ASSERT_NE(scene.drill, nullptr);
    std::set<std::string> named;
    // Both the built drill and the templates are searched, so a template carrying an unexpected
    // skeleton name is caught too.
    for (engine::GameObject* root : {scene.drill->GetGameObject(), scene.templates.root})
        for (auto* skeleton : root->GetComponentsInChildren<render2d::SkeletonAnimation>(true)) {
            const std::string& object = skeleton->GetGameObject()->Name();
            if (object == "LeftLadle" || object == "RightLadle") {
                EXPECT_TRUE(ui::SkeletonLibrary::Find(skeleton->skeletonDataName)) << object;
                // A set, so ladles that occur in both the drill and the templates count once by
                // name.
                named.insert(skeleton->skeletonDataName);
            } else {
                EXPECT_EQ(skeleton->skeletonDataName, "") << object;
            }
        }
    EXPECT_EQ(named, (std::set<std::string>{"mine_ladle_left", "mine_ladle_right"}));
    Frames(2);
    // The scene's ladles work from their first frame.
    for (auto* skeleton : scene.drill->GetGameObject()->GetComponentsInChildren<render2d::SkeletonAnimation>())
        if (!skeleton->skeletonDataName.empty()) {
            // Asserted first because the next line dereferences the current track entry.
            ASSERT_TRUE(skeleton->state.GetCurrent(0));
            EXPECT_EQ(skeleton->state.GetCurrent(0)->animation, "Work");
        }
}

TEST_F(SkeletonPictures, ADamagedShippedFileLeavesThePicturesEmptyWithAnError) {
    const auto dir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "skeleton-pictures";
    std::filesystem::create_directories(dir);
    const auto file = dir / "skeletons.json";
    // The part's sprite is the number 3 where a name belongs. The loader must refuse it, report
    // the skeleton by name and return 0.
    engine::WriteFileAtomic(file, R"({"skeletons": {"drill_engine_0": {"size": [90, 60], "parts": [{"sprite": 3}]}}})");
    // Setup has already loaded the intact skeletons. Without this call the good "drill_engine_0"
    // could still be found and hide the failure.
    ui::SkeletonLibrary::Clear();
    engine::LogCapture log;
    EXPECT_EQ(LoadSkeletonPictures(file), 0u);
    EXPECT_TRUE(log.Contains("skeleton \"drill_engine_0\""));
    auto* canvas = ui::CreateCanvas("Canvas", {1080, 1920});
    Drill::UIDrilla* picture = Drill::BuildDrillPicture(canvas->GetGameObject(), Drill::DrillSceneSettings{});
    // Level 1 selects band 0, which is the damaged "drill_engine_0".
    picture->SetAllDetails({1, 1, 1, 1});
    EXPECT_EQ(picture->engine->Data(), nullptr);
    EXPECT_TRUE(log.Contains("no skeleton data \"drill_engine_0\""));
}

}  // namespace
