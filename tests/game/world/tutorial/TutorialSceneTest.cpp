/*
 * Builds a small mine scene by hand, connects the tutorial to it through ConnectTutorial and steps
 * frames to see where the hint hand goes and what the camera sliders do. The fixture fills a
 * TutorialLinks with buttons and a window, and the tests pass those links, or empty ones, to
 * ConnectTutorial after SetUp. They then steer the tutorial through static GameData fields, power
 * events and active flags, and read the outcome from activeHand after Frames. A frame lasts 0.1
 * seconds here, so frame counts stand for time.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/world/camera/CameraController.h"
#include "game/world/tutorial/TutorialController.h"
#include "game/world/tutorial/TutorialScene.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Controls.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Tutorial::TutorialController;

// A mine screen with its garage and charge buttons, a garage window with four part buttons, and
// the tutorial on the mine camera, as the scene has them before the tutorial is connected.
class TutorialScene : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Screen::SetSize(1080, 1920);
        auto* hud = ui::CreateCanvas("Hud", {1080, 1920})->GetComponent<ui::RectTransform>();
        links.garageButton = ui::CreateRect("Garage", hud, {200, 200}, {-340, -760})->GetGameObject();
        links.chargeButton = ui::CreateRect("Charge", hud, {300, 300}, {0, -740})->GetGameObject();
        auto* windows = ui::CreateCanvas("Windows", {1080, 1920}, 0.0f, 11)->GetComponent<ui::RectTransform>();
        auto* garage = ui::CreateRect("GarageWindow", windows, {1080, 1920});
        // The parts go down in steps of 320: i = 0 to 3 gives y = 600, 280, -40 and -360. Part 1,
        // which the upgrade test marks as ready, therefore sits at offset (280, 280).
        for (int i = 0; i < 4; ++i)
            links.garageParts[static_cast<size_t>(i)] =
                ui::CreateRect("Part", garage, {320, 130}, {280, 600.0f - 320.0f * static_cast<float>(i)})->GetGameObject();
        links.garageWindow = garage->GetGameObject();
        links.garageWindow->SetActive(false);

        auto* camObj = engine::GameObject::Create("MineCamera");
        // Kept inactive until the position, the camera and its size are in place, so that
        // activating the object starts the controller on a finished camera.
        camObj->SetActive(false);
        camObj->SetPosition({540, 960, -10});
        auto* cam = camObj->AddComponent<render2d::Camera>();
        cam->SetOrthographicSize(960);
        camera = camObj->AddComponent<CameraController>();
        camObj->SetActive(true);
        auto* holder = engine::GameObject::Create("templates");
        holder->SetActive(false);
        tutorial = engine::GameObject::Create("Tutorial")->AddComponent<TutorialController>();
        tutorial->uiHand = MakeUiHand(holder);
        tutorial->caveHand = MakeCaveHand(holder);
        tutorial->cam = cam;
        GameData::lvlDetails = {3, 1, 1, 1};
    }
    // The screen size is static and would carry over into later tests, so it is put back to 0 by 0
    // here.
    void TearDown() override {
        engine::Screen::SetSize(0, 0);
        WorldTest::TearDown();
    }
    // World positions let a hand be compared with a button or part although they hang under
    // different parents.
    static engine::Vector2 At(const engine::GameObject* o) { return o->GetComponent<ui::RectTransform>()->WorldPosition(); }
    TutorialLinks links;
    CameraController* camera = nullptr;
    TutorialController* tutorial = nullptr;
};

TEST_F(TutorialScene, TheUpgradeHandRestsOnTheGarageButtonThenGoesToTheReadyPartInTheGarage) {
    ConnectTutorial(links);
    ASSERT_TRUE(tutorial->tapBar);
    EXPECT_EQ(tutorial->upgradeWindow.Get(), links.garageWindow);
    // The index of the flag is the index of the part: flag 1 leads the hand to garageParts[1].
    GameData::redyUpDetails = {false, true, false, false};
    Frames(1, 0.1);
    ASSERT_TRUE(tutorial->activeHand);
    engine::GameObject* hand = tutorial->activeHand.Get();
    EXPECT_EQ(hand->Parent(), tutorial->tapBar.Get());
    EXPECT_FALSE(hand->ActiveSelf());  // the lead-in
    // With the frame before, 3.2 seconds have passed, enough for the lead-in to end and the hand
    // to show.
    Frames(31, 0.1);
    EXPECT_TRUE(hand->ActiveSelf());
    const engine::Vector2 onButton = At(hand), button = At(links.garageButton);
    EXPECT_NEAR(onButton.x, button.x, 0.5f);
    EXPECT_NEAR(onButton.y, button.y, 0.5f);

    links.garageWindow->SetActive(true);
    const engine::Vector2 part = At(links.garageParts[1]);
    Frames(1, 0.1);  // 600 pixels a second at most
    const engine::Vector2 step = At(hand) - onButton;
    EXPECT_NEAR(std::sqrt(step.x * step.x + step.y * step.y), 60.0f, 0.5f);
    // The offsets (-340, -760) and (280, 280) lie about 1211 pixels apart, which is 21 steps of
    // 60, so 40 more frames are enough to arrive.
    Frames(40, 0.1);
    EXPECT_NEAR(At(hand).x, part.x, 0.5f);
    EXPECT_NEAR(At(hand).y, part.y, 0.5f);
}

TEST_F(TutorialScene, TheLowPowerHandSitsOnTheChargeButtonEnlarged) {
    ConnectTutorial(links);
    GameData::afkTime = 5;
    Frames(1, 0.1);  // the idle flag first, then the battery goes off
    EventManager::PowerStateEvent(false);
    GameData::afkTime = 5;
    Frames(2, 0.1);
    ASSERT_TRUE(tutorial->activeHand);
    engine::GameObject* hand = tutorial->activeHand.Get();
    // Unlike the upgrade hand, which hangs under tapBar, this one is a child of the button itself.
    EXPECT_EQ(hand->Parent(), links.chargeButton);
    EXPECT_NEAR(At(hand).x, At(links.chargeButton).x, 0.5f);
    EXPECT_NEAR(At(hand).y, At(links.chargeButton).y, 0.5f);
    EXPECT_FLOAT_EQ(hand->GetChild(0)->LocalScale().x, 1.73f);
    EventManager::PowerStateEvent(true);
    Frames(2, 0.1);
    // Once power is back the active hand must be another one or none; the test accepts both.
    EXPECT_NE(tutorial->activeHand.Get(), hand);
}

TEST_F(TutorialScene, TheCameraTuningSlidersCarryTheValuesAndTuneTheCamera) {
    // Set before connecting, because the sliders take their starting values from the camera. A
    // slider left at its own default would overwrite these on the first frame.
    camera->smoothTouchMultipler = 1.0f;
    camera->smoothInertiaMultiplier = 0.9f;
    camera->slideSpeedStopper = 1.0f;
    ConnectTutorial(links);
    ASSERT_TRUE(camera->smoothTouchMultiplerSlider && camera->smoothInertiaMultiplierSlider && camera->stopSpeedSlider);
    EXPECT_FALSE(camera->stopSpeedSlider->GetGameObject()->ActiveInHierarchy());  // a hidden panel
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(camera->smoothTouchMultipler, 1.0f);  // the sliders hand back what they were given
    EXPECT_FLOAT_EQ(camera->smoothInertiaMultiplier, 0.9f);
    EXPECT_FLOAT_EQ(camera->slideSpeedStopper, 1.0f);
    EXPECT_EQ(camera->smoothInertiaMultiplierText->GetText(), "0.9");
    // Setting a slider does not have to reach the camera at once; the values and their texts are
    // read after the next frame.
    camera->smoothTouchMultiplerSlider->SetValue(2.5f);
    camera->stopSpeedSlider->SetValue(3.0f);
    Frames(1, 0.1);
    EXPECT_FLOAT_EQ(camera->smoothTouchMultipler, 2.5f);
    EXPECT_FLOAT_EQ(camera->slideSpeedStopper, 3.0f);
    EXPECT_EQ(camera->smoothTouchMultiplerText->GetText(), "2.5");
}

TEST_F(TutorialScene, WithoutTheTutorialOrItsButtonsNothingBreaks) {
    ConnectTutorial(TutorialLinks{});  // no buttons: the hints have no marks
    EXPECT_FALSE(tutorial->upgradeButtonPosition);
    GameData::redyUpDetails = {true, false, false, false};
    // Five seconds, well past the lead-in, with a part marked ready and no button to point at.
    // Running through without a crash is the check.
    Frames(50, 0.1);
    // Destroyed at once rather than at the end of the frame, so the next ConnectTutorial finds no
    // tutorial. The fixture's tutorial pointer must not be used after this.
    engine::DestroyImmediate(tutorial->GetGameObject());
    ConnectTutorial(links);  // no tutorial in the scene
    Frames(2, 0.1);
}

}  // namespace
