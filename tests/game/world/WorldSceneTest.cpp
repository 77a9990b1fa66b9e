/*
 * Checks how the scene's settings are read and how the game world is built from them. Parsing
 * never gives up on a damaged file: a bad value is replaced by a usable one and reported in the
 * list of problems. The build tests then run the scene for real, once with a camera of its own and
 * once on the cave's camera, where the view, the touches and the drawn objects have to agree. The
 * world is found through global names and instances, so objects have to be removed before another
 * world is built.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/WorldScene.h"
#include "game/world/ads/Advert.h"
#include "game/world/camera/CameraController.h"
#include "game/world/loot/TapEffects.h"
#include "game/world/managers/TimeManager.h"
#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Screen.h"
#include "platform/input/Touch.h"
#include "platform/render2d/BoxCollider2D.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;

TEST(WorldSceneSettings, TheShippedFileGivesTheSceneValues) {
    std::vector<std::string> problems;
    const auto s = WorldSceneSettings::Parse(worldtest::ReadSource("assets/settings/main_scene.json"), &problems);
    // The message is put together only when the check fails, so front() is not called on an empty
    // list.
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
    // Wrong types and an inertia of 1.5 fall back to the defaults. A yMin of 900 above a yMax of
    // 100 is kept and pulls yMax up to 900, with one report. An idle point without x is dropped
    // and its neighbour stays, while an object in place of the list leaves the two default points.
    // A null camera and an unknown key count as no problem.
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
        // Holds for the row with the empty name too: an empty string is reported and the default
        // name stays.
        EXPECT_EQ(s.gameMusicExposedName, "GameVolume");
    }
}

using WorldSceneBuild = worldtest::WorldTest;

TEST_F(WorldSceneBuild, BuildsItsPiecesWithTheSettingsAndRunsFrames) {
    engine::DestroyImmediate(timeManager->GetGameObject());  // the builder makes its own
    WorldSceneSettings s;
    // Differs from the default of 350, so the check on the confines proves that the settings
    // reached the camera.
    s.cameraYMin = 400;
    BuildGameWorld(s);
    ASSERT_NE(TimeManager::instance(), nullptr);
    auto* camera = engine::GameObject::Find("Mine Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetComponent<CameraController>()->GetConfines().yMin, 400);
    EXPECT_NE(engine::GameObject::Find("Advert")->GetComponent<Advert>()->interstitialTimer.Get(), nullptr);
    EXPECT_NE(engine::GameObject::Find("LeftIdlePoint"), nullptr);
    // Runs 12 s of game time.
    Frames(120, 0.1);  // idle bursts with an empty list, the tutorial searching: nothing breaks
    EXPECT_EQ(engine::GameObject::Find("LeftIdlePoint")->ChildCount(), 0u);
}

// Counts the pick-ups it gets.
struct PickUpCount : engine::Component {
    int picked = 0;
    // Pick-ups arrive as a message by name, so the method has to be registered under that name
    // before the tap comes.
    void Awake() override { RegisterMessage("PickUp", &PickUpCount::PickUp); }
    void PickUp() { ++picked; }
};

TEST_F(WorldSceneBuild, OnTheCavesCameraTheControllerKeepsItsViewAndTapsHitWhatIsDrawn) {
    using Korvel::Delvmar::Managers::EventManager;
    engine::DestroyImmediate(timeManager->GetGameObject());  // the builder makes its own
    struct Case {
        int w, h;
        float restY;  // where the view stays with no touch: the cave's place, raised 40 on tall screens
    };
    // The second screen is 240 pixels taller than the first, which brings in the raised resting
    // place of 1000.
    for (const Case c : {Case{1080, 1920, 960}, Case{1080, 2160, 1000}}) {
        SCOPED_TRACE(c.h);
        engine::Screen::SetSize(c.w, c.h);
        // As the cave makes it: the screen's bottom left at the world's origin, one unit a pixel.
        auto* caveCam = engine::GameObject::Create("MineCamera");
        // Both cases start at y 960, so on the tall screen the move to 1000 has to come from the
        // build.
        caveCam->SetPosition({540, 960, -10});
        auto* camera = caveCam->AddComponent<render2d::Camera>();
        camera->SetOrthographicSize(960);
        camera->depth = -1;
        BuildGameWorld(WorldSceneSettings{}, {}, camera);
        auto* controller = caveCam->GetComponent<CameraController>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(engine::GameObject::Find("Mine Camera"), nullptr);  // no second camera
        EXPECT_EQ(render2d::Camera::Main(), camera);
        EXPECT_EQ(caveCam->Position(), engine::Vector3(540, c.restY, -10));
        // The range is 1100 - 350 = 750 on the first screen. On the tall one the raise of 40 is
        // taken off it, leaving 710.
        EXPECT_FLOAT_EQ(controller->confines.yMax - controller->confines.yMin, 750 - (c.restY - 960));

        // A beam takes the view 190 units down (the scene's 350 to 160), its crash back to rest.
        EventManager::BeamSpawnEvent(false, false);
        // After 0.8 s the view may still be easing or have run slightly past, so a band is
        // checked: with a rest of 960, y must lie between 759 and 771.
        Frames(40, 0.02);
        EXPECT_LT(caveCam->Position().y, c.restY - 190 + 1);
        EXPECT_GT(caveCam->Position().y, c.restY - 190 - 11);
        // No frame runs after the crash, so the view has to jump back within the event itself.
        EventManager::BeamCrashEvent();
        EXPECT_EQ(caveCam->Position(), engine::Vector3(540, c.restY, -10));

        // A resource drawn at the screen's point (700, 1400) is the one that point's tap picks up.
        auto* resource = engine::GameObject::Create("Resource");
        resource->SetTag("Resource");
        // The place is asked from the camera while the view is at rest, so the resource sits under
        // the tapped pixel on both screen sizes.
        const engine::Vector3 at = camera->ScreenToWorldPoint({700, 1400, 0});
        resource->SetPosition(at);
        resource->AddComponent<render2d::BoxCollider2D>()->size = {40, 40};
        auto* probe = resource->AddComponent<PickUpCount>();
        input::Touches::Queue({0, input::TouchEventKind::Down, {700, 1400}});
        Frames(1, 0.02);
        // The count is read after both halves of the tap, so a pick-up on Down and another on Up
        // would show as 2.
        input::Touches::Queue({0, input::TouchEventKind::Up, {700, 1400}});
        Frames(1, 0.02);
        EXPECT_EQ(probe->picked, 1);

        engine::DestroyImmediate(resource);
        // The next case builds the same world again. Find returns one object at a time, so each
        // name is searched until nothing is left; a leftover would be found in place of the new
        // object.
        for (const char* name : {"MineCamera", "Tutorial", "~~WorldTemplates", "LeftIdlePoint", "RightIdlePoint", "TimeManager",
                                 "NotificationsManager", "Advert", "Analytic", "SoundManager"})
            while (auto* o = engine::GameObject::Find(name)) engine::DestroyImmediate(o);
        // This flag is global and is not undone by destroying the objects, so it is reset by hand
        // before the next case.
        Korvel::Delvmar::GameData::isBigScreen = false;
    }
    engine::Screen::SetSize(0, 0);
}

}  // namespace
