/*
 * Drives a CameraController with scripted events, touches and frames, and checks where the camera
 * ends up and what a tap picks up or leaves behind. MakeCamera builds the controller, a test then
 * fires events or queues touches, and Frames steps the engine so that the controller can react.
 * The cave speed is a fixture field read through a callback, so a test can change it between
 * frames. The screen size is global state and is put back at tear-down.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/world/camera/CameraController.h"
#include "platform/engine/Screen.h"
#include "platform/render2d/BoxCollider2D.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using input::TouchEventKind;

// Counts the pick-ups it gets.
struct PickUpProbe : engine::Component {
    int picked = 0;
    void Awake() override { RegisterMessage("PickUp", &PickUpProbe::PickUp); }
    void PickUp() { ++picked; }
};

class CameraTouch : public worldtest::WorldTest {
protected:
    // The screen size is set and the fields are filled before the object is activated, because the
    // tests read isBigScreen and the raised limit straight after this call, with no frame in
    // between. An orthographic size of half the height makes one world unit one pixel: 1920 / 2 =
    // 960 units above and below the centre.
    CameraController* MakeCamera(int width, int height) {
        engine::Screen::SetSize(width, height);
        auto* obj = engine::GameObject::Create("Main Camera");
        obj->SetActive(false);
        auto* cam = obj->AddComponent<render2d::Camera>();
        cam->SetOrthographicSize(static_cast<float>(height) / 2.0f);
        auto* controller = obj->AddComponent<CameraController>();
        controller->confines = Confines(350, 1100, 0, 0);
        controller->gameController.caveSpeed = [this] { return caveSpeed; };
        // An inactive template shared by both tap sizes, so a test finds its copy as tap(Clone)
        // whichever size was used.
        auto* mark = engine::GameObject::Create("tap");
        mark->SetActive(false);
        mark->AddComponent<TouchReactElement>();
        controller->smallTap = mark;
        controller->bigTap = mark;
        obj->SetActive(true);
        return controller;
    }
    void TearDown() override {
        engine::Screen::SetSize(0, 0);
        WorldTest::TearDown();
    }
    PickUpProbe* Target(const char* tag, engine::Vector3 at) {
        auto* obj = engine::GameObject::Create(tag);
        obj->SetTag(tag);
        obj->SetPosition(at);
        // Boxes at x 160, 170 and 180 reach 70 to either side, so a tap at x 160 lies in all
        // three.
        obj->AddComponent<render2d::BoxCollider2D>()->size = {140, 140};
        return obj->AddComponent<PickUpProbe>();
    }
    float Y(CameraController* c) const { return c->GetGameObject()->Position().y; }
    float caveSpeed = 0.0f;
};

TEST_F(CameraTouch, TallScreensRaiseTheLowerLimitOnceAndBeamsReturnToIt) {
    struct Case {
        int w, h;
        bool tall;
        float yMin, beamLimit, backY;
    };
    for (const Case c : {Case{1080, 2160, true, 390, 200, 390}, Case{1080, 1920, false, 350, 160, 350}}) {
        SCOPED_TRACE(c.h);
        auto* cam = MakeCamera(c.w, c.h);
        EXPECT_EQ(GameData::isBigScreen, c.tall);
        EXPECT_FLOAT_EQ(cam->confines.yMin, c.yMin);
        EXPECT_FLOAT_EQ(Y(cam), c.yMin);
        EXPECT_FLOAT_EQ(cam->GetGameObject()->Position().x, 160);
        EXPECT_FLOAT_EQ(cam->GetGameObject()->Position().z, -20);

        EventManager::BeamSpawnEvent(false, false);
        EXPECT_FLOAT_EQ(cam->confines.yMin, c.beamLimit);
        EXPECT_FLOAT_EQ(Y(cam), c.yMin);  // the move down starts with the next frame
        Frames(1, 0.1);
        EXPECT_FLOAT_EQ(Y(cam), c.yMin - 10);  // 10 units a frame, whatever the frame time
        Frames(1, 0.5);
        EXPECT_FLOAT_EQ(Y(cam), c.yMin - 20);
        // From 390 the camera makes 20 moves of 10 and rests at 190: at 200 it is not yet below
        // the limit, so it moves once more.
        Frames(40, 0.1);
        EXPECT_FLOAT_EQ(Y(cam), c.beamLimit - 10);  // the first move below the limit is the last
        EventManager::BeamSpawnEvent(false, false);  // already in beam mode: nothing
        EventManager::BeamCrashEvent();
        EXPECT_FLOAT_EQ(cam->confines.yMin, c.yMin);
        EXPECT_FLOAT_EQ(Y(cam), c.backY);
        engine::DestroyImmediate(cam->GetGameObject());
    }
}

TEST_F(CameraTouch, CameraDriftsWithTheCaveBetweenItsLimits) {
    auto* cam = MakeCamera(1080, 1920);
    cam->GetGameObject()->SetPosition({160, 500, -20});
    caveSpeed = 90;
    Frames(10, 0.1);
    // Ten frames of 0.1 at speed 90 would make 90 units; the drift comes to 89.6, and camOffset
    // holds the same number.
    EXPECT_NEAR(Y(cam), 500 + 89.6f, 0.01f);
    EXPECT_FLOAT_EQ(cam->camOffset, 89.6f);
    cam->GetGameObject()->SetPosition({160, 350, -20});  // at the limit: no drift
    Frames(3, 0.1);
    EXPECT_FLOAT_EQ(Y(cam), 350);
}

TEST_F(CameraTouch, OverlappingResourcesGiveUpOnlyTheFirstUnlessTheClickBoostRuns) {
    auto* cam = MakeCamera(1080, 1920);
    auto* first = Target("Resource", {160, 350});
    auto* second = Target("Resource", {180, 350});
    auto* chest = Target("Chest", {170, 350});
    const engine::Vector2 centre{540, 960};  // the camera's centre: (160, 350) in the world
    input::Touches::Queue({0, TouchEventKind::Down, centre});
    Frames(1, 0.02);
    EXPECT_EQ(first->picked, 1);
    EXPECT_EQ(second->picked, 0);
    EXPECT_EQ(chest->picked, 1);
    input::Touches::Queue({0, TouchEventKind::Up, centre});
    Frames(1, 0.02);
    EventManager::ClickBoostUsedEvent(2, 30);
    input::Touches::Queue({0, TouchEventKind::Down, centre});
    Frames(1, 0.02);
    EXPECT_EQ(first->picked, 2);
    EXPECT_EQ(second->picked, 1);
    EXPECT_EQ(chest->picked, 2);
    (void)cam;
}

TEST_F(CameraTouch, TapMarksDriftWithTheCaveUnlessPausedAndGoAfterTwoSeconds) {
    auto* cam = MakeCamera(1080, 1920);
    bool paused = false;
    cam->gameController.paused = [&] { return paused; };
    input::Touches::Queue({0, TouchEventKind::Down, {540, 960}});
    Frames(1, 0.1);
    auto* mark = engine::GameObject::Find("tap(Clone)");
    ASSERT_NE(mark, nullptr);
    auto* element = mark->GetComponent<TouchReactElement>();
    // The copy is handed the camera's callbacks, so it sees the speed and the pause set here: 50 x
    // 0.1 moves it from 350 to 355.
    element->gameController = cam->gameController;
    caveSpeed = 50;
    Frames(1, 0.1);
    EXPECT_NEAR(mark->Position().y, 355, 0.01f);
    paused = true;
    Frames(5, 0.1);
    EXPECT_NEAR(mark->Position().y, 355, 0.01f);
    // The pause is still on, so it stops the mark's drift but not its lifetime.
    Frames(25, 0.1);
    EXPECT_EQ(engine::GameObject::Find("tap(Clone)"), nullptr);
}

TEST_F(CameraTouch, DragMovesAgainstTheFingerAndInertiaDecaysUntilTheStopper) {
    auto* cam = MakeCamera(1080, 1920);
    // High enough to keep the lower limit out of the way: the inertia adds up to less than 18 / (1
    // - 0.9) = 180 units, so from 680 the camera stays above 500.
    cam->GetGameObject()->SetPosition({160, 700, -20});
    input::Touches::Queue({0, TouchEventKind::Down, {540, 900}});
    Frames(1, 0.02);
    input::Touches::Queue({0, TouchEventKind::Move, {540, 920}});
    Frames(1, 0.02);
    EXPECT_FLOAT_EQ(Y(cam), 680);  // finger up 20 pixels: the camera down 20 units
    input::Touches::Queue({0, TouchEventKind::Up, {540, 920}});
    Frames(1, 0.02);  // released; the inertia waits a frame
    std::vector<float> steps;
    for (int i = 0; i < 40; ++i) {
        const float before = Y(cam);
        Frames(1, 0.02);
        // Frames without movement are dropped, so steps[0] is the first inertia step, 20 x 0.9 =
        // 18. The 29th, 20 x 0.9^29 or about 0.94, is the first under 1, so 40 frames are enough.
        if (Y(cam) != before) steps.push_back(Y(cam) - before);
    }
    ASSERT_GE(steps.size(), 3u);
    EXPECT_NEAR(steps[0], -18.0f, 1e-3f);
    EXPECT_NEAR(steps[1], -16.2f, 1e-3f);
    EXPECT_NEAR(steps[2], -14.58f, 1e-3f);
    EXPECT_GE(std::fabs(steps.back()), 0.9f);  // the last step before it fell below the stopper (1)
    EXPECT_FLOAT_EQ(cam->move.y, 0);
}

TEST_F(CameraTouch, IdleTimeCountsWithoutTouchesAndAnyTouchResetsIt) {
    MakeCamera(1080, 1920);
    Frames(100, 0.1);
    EXPECT_NEAR(GameData::afkTime, 10.0f, 1e-3f);
    // No target lies here; the touch alone resets the count, and this frame's own 0.1 is not
    // added.
    input::Touches::Queue({0, TouchEventKind::Down, {10, 10}});
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(GameData::afkTime, 0.0f);
}

TEST_F(CameraTouch, UpgradeModeFollowsTheDrillAndNothingElse) {
    auto* cam = MakeCamera(1080, 1920);
    auto* drill = engine::GameObject::Create("drill");
    drill->SetPosition({160, 100, 0});
    cam->targetDrilla = drill;
    EventManager::UpgradeModeCameraEvent(true);
    // The goal of 300 lies under the lower limit of 350, so that limit does not hold the camera in
    // this mode.
    Frames(120, 1.0 / 60);
    EXPECT_NEAR(Y(cam), 300, 0.5f);  // 200 above the drill
    EXPECT_NEAR(cam->GetGameObject()->Position().z, 0, 0.5f);
    EventManager::UpgradeModeCameraEvent(false);
}

}  // namespace
