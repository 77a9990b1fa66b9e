#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/WorldScene.h"
#include "game/world/ads/Advert.h"
#include "game/world/camera/CameraController.h"
#include "game/world/loot/TapEffects.h"
#include "game/world/managers/TimeManager.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

TEST(WorldSceneSettings, TheShippedFileGivesTheSceneValues) {
    std::vector<std::string> problems;
    const auto s = WorldSceneSettings::Parse(worldtest::ReadSource("assets/settings/main_scene.json"), &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_FLOAT_EQ(s.cameraYMin, 350);
    EXPECT_FLOAT_EQ(s.cameraYMax, 1100);
    EXPECT_FLOAT_EQ(s.inertia, 0.9f);
    EXPECT_FLOAT_EQ(s.camStable, 64);
    EXPECT_FLOAT_EQ(s.yCamPos, 200);
    EXPECT_EQ(s.idlePoints.size(), 2u);
    EXPECT_EQ(s.backgroundMusicExposedName, "BackgroundMusicVolume");
    EXPECT_FLOAT_EQ(s.gameSound, 0);
}

TEST(WorldSceneSettings, DamagedValuesKeepTheirDefaultsAndAreReported) {
    struct Case {
        const char* text;
        size_t problems;
        float yMin, yMax, inertia;
        size_t points;
    };
    const std::vector<Case> cases = {
        {"", 1, 350, 1100, 0.9f, 2},
        {"[1, 2]", 1, 350, 1100, 0.9f, 2},
        {R"({"world": 3})", 1, 350, 1100, 0.9f, 2},
        {R"({"world": {"camera": {"yMin": "low", "inertia": 1.5}}})", 2, 350, 1100, 0.9f, 2},
        {R"({"world": {"camera": {"yMin": 900, "yMax": 100}}})", 1, 900, 900, 0.9f, 2},
        {R"({"world": {"idlePoints": [{"y": 4}, {"x": 1, "y": 2}]}})", 1, 350, 1100, 0.9f, 1},
        {R"({"world": {"idlePoints": {"x": 1}}})", 1, 350, 1100, 0.9f, 2},
        {R"({"world": {"camera": {"yMin": 1e300}, "mixer": {"gameSound": -1000, "gameMusicExposedName": ""}}})", 3,
         350, 1100, 0.9f, 2},
        {R"({"world": {"camera": null, "other": true}})", 0, 350, 1100, 0.9f, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<std::string> problems;
        const auto s = WorldSceneSettings::Parse(c.text, &problems);
        EXPECT_EQ(problems.size(), c.problems);
        EXPECT_FLOAT_EQ(s.cameraYMin, c.yMin);
        EXPECT_FLOAT_EQ(s.cameraYMax, c.yMax);
        EXPECT_FLOAT_EQ(s.inertia, c.inertia);
        EXPECT_EQ(s.idlePoints.size(), c.points);
        EXPECT_EQ(s.gameMusicExposedName, "GameVolume");
    }
}

using WorldSceneBuild = worldtest::WorldTest;

TEST_F(WorldSceneBuild, BuildsItsPiecesWithTheSettingsAndRunsFrames) {
    engine::DestroyImmediate(timeManager->GetGameObject());  // the builder makes its own
    WorldSceneSettings s;
    s.cameraYMin = 400;
    BuildGameWorld(s);
    ASSERT_NE(TimeManager::instance(), nullptr);
    auto* camera = engine::GameObject::Find("Mine Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetComponent<CameraController>()->GetConfines().yMin, 400);
    EXPECT_NE(engine::GameObject::Find("Advert")->GetComponent<Advert>()->interstitialTimer.Get(), nullptr);
    EXPECT_NE(engine::GameObject::Find("LeftIdlePoint"), nullptr);
    Frames(120, 0.1);  // idle bursts with an empty list, the tutorial searching: nothing breaks
    EXPECT_EQ(engine::GameObject::Find("LeftIdlePoint")->ChildCount(), 0u);
}

}  // namespace
