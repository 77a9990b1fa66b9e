/*
 * Checks when the tutorial's hints start, which hand they show and what ends them, and how a
 * chest's trembling runs. The fixture builds a small scene by hand: a camera that maps one world
 * unit to one pixel, inactive hand templates and the anchor objects the hints attach to. Tests
 * raise game events or set the shared GameData fields, then step frames, because a flag can change
 * inside an event while its hand follows only in later frames. Delays are checked by running
 * frames to just past their limit.
 */
#include <gtest/gtest.h>

#include "game/core/events/EventManager.h"
#include "game/core/state/GameData.h"
#include "game/world/tutorial/TutorialController.h"
#include "platform/engine/Screen.h"
#include "platform/render2d/BoxCollider2D.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Tutorial::TutorialController;

class TutorialHints : public worldtest::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // An orthographic size of 960 is half the screen's height, so 1920 pixels show 1920 units
        // and the screen's centre is the world point (540, 960).
        engine::Screen::SetSize(1080, 1920);
        auto* camObj = engine::GameObject::Create("cam");
        camObj->SetPosition({540, 960, -20});
        camObj->AddComponent<render2d::Camera>()->SetOrthographicSize(960);
        tutorial = engine::GameObject::Create("Tutorial")->AddComponent<TutorialController>();
        tutorial->uiHand = Template("uiHand");
        tutorial->caveHand = Template("caveHand");
        tutorial->upgradeWindow = engine::GameObject::Create("garage");
        tutorial->upgradeWindow->SetActive(false);
        tutorial->kickBeamPosition = engine::GameObject::Create("kick");
        tutorial->storageButtonPosition = engine::GameObject::Create("storageButton");
        tutorial->tapBar = engine::GameObject::Create("tapBar");
        // The first value is the engine level. At level 3 the idle wait is 3 s, which the afkTime
        // values and frame counts in these tests rely on.
        GameData::lvlDetails = {3, 1, 1, 1};
    }
    void TearDown() override {
        // The screen size is global and would otherwise carry over into the next test.
        engine::Screen::SetSize(0, 0);
        WorldTest::TearDown();
    }
    // Templates stay inactive and keep their plain names. The tests look for the "(Clone)" names,
    // so a template is never taken for a shown hand.
    engine::GameObject* Template(const char* name) {
        auto* obj = engine::GameObject::Create(name);
        obj->SetActive(false);
        return obj;
    }
    engine::GameObject* Resource(engine::Vector3 at) {
        auto* obj = engine::GameObject::Create("res");
        obj->SetPosition(at);
        // The box reaches 25 units to each side of its position, which decides whether the
        // resource lies under the screen's centre.
        obj->AddComponent<render2d::BoxCollider2D>()->size = {50, 50};
        return obj;
    }
    engine::GameObject* Hand(const char* name) { return engine::GameObject::Find(name); }
    TutorialController* tutorial = nullptr;
};

TEST_F(TutorialHints, IdlePlayerIsShownAResourceThatScrollsAwayAndIsSearchedAgain) {
    Frames(1, 0.1);
    EXPECT_FALSE(tutorial->tutorialAlredyWork);
    GameData::afkTime = 3;
    Frames(1, 0.1);  // nothing under the screen centre: no hand, tried again next frame
    EXPECT_TRUE(tutorial->tutorialAlredyWork);
    EXPECT_EQ(Hand("caveHand(Clone)"), nullptr);
    auto* res = Resource({540, 960});
    Frames(1, 0.1);
    auto* hand = Hand("caveHand(Clone)");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->Position(), res->Position());
    // The box now begins at y 965, just above the centre at 960, and the hand still follows it: a
    // resource that was found may drift a little.
    res->SetPosition({560, 990});
    Frames(1, 0.1);
    EXPECT_EQ(hand->Position(), res->Position());
    // The Ref turns false once its object is destroyed, so it can be tested after the raw pointer
    // is no longer valid.
    const engine::Ref<engine::GameObject> first(hand);
    // 540 units above the centre is still on the screen, but too far for the hint, which drops its
    // hand and searches again.
    res->SetPosition({540, 1500});
    Frames(2, 0.1);
    EXPECT_FALSE(first);
    res->SetPosition({540, 960});
    Frames(2, 0.1);
    EXPECT_NE(Hand("caveHand(Clone)"), nullptr);
    GameData::afkTime = 0;  // a touch ends the hint and its hand
    Frames(2, 0.1);
    EXPECT_FALSE(tutorial->tutorialAlredyWork);
    EXPECT_EQ(Hand("caveHand(Clone)"), nullptr);
}

TEST_F(TutorialHints, FullStorageEndsTheBeamKickAndStartsOnTheNextStep) {
    Frames(1, 0.1);  // the tutorial subscribes when the scene starts
    // Raises the beam kick flag; the hand appears once the player has also been idle long enough.
    EventManager::BeamSpawnEvent(false, false);
    GameData::afkTime = 5;
    Frames(1, 0.1);
    EXPECT_TRUE(tutorial->actual[TutorialController::BeamKick]);
    ASSERT_NE(Hand("uiHand(Clone)"), nullptr);
    EXPECT_EQ(Hand("uiHand(Clone)")->Parent(), tutorial->kickBeamPosition.Get());
    EventManager::FullStorageEvent(100);
    EXPECT_TRUE(tutorial->actual[TutorialController::FullStorage]);
    Frames(1, 0.1);  // the beam kick sees its end
    Frames(1, 0.1);  // the loop starts the full-storage hint
    // Taken from the tutorial itself and not by name, as the hand is inactive at this point.
    engine::GameObject* hand = tutorial->activeHand.Get();
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->Parent(), tutorial->tapBar.Get());
    EXPECT_FALSE(hand->ActiveSelf());  // hidden for its first 3 s
    // 3.1 s, just past the 3 s for which the hand stays hidden.
    Frames(31, 0.1);
    EXPECT_TRUE(hand->ActiveSelf());
    EventManager::FullStorageEvent(101);  // only exactly 100 counts
    EXPECT_FALSE(tutorial->actual[TutorialController::FullStorage]);
}

TEST_F(TutorialHints, GarageShownBlocksTheFullStorageFlagAndChargeClearsLowPower) {
    // While the garage is open the full-storage event is ignored, even at exactly 100.
    tutorial->upgradeWindow->SetActive(true);
    EventManager::FullStorageEvent(100);
    EXPECT_FALSE(tutorial->actual[TutorialController::FullStorage]);
    tutorial->upgradeWindow->SetActive(false);
    GameData::afkTime = 4;
    Frames(1, 0.1);
    // No frame runs between the two power events, so the flag is set and cleared inside the event
    // calls.
    EventManager::PowerStateEvent(false);
    EXPECT_TRUE(tutorial->actual[TutorialController::LowPower]);
    EventManager::PowerStateEvent(true);
    EXPECT_FALSE(tutorial->actual[TutorialController::LowPower]);
}

TEST_F(TutorialHints, UpgradeHintWaitsAfterTheLastUpgradeThenShowsItsHandLater) {
    auto* button = engine::GameObject::Create("upgradeButton");
    button->SetPosition({100, 50, 0});
    tutorial->upgradeButtonPosition = button;
    Frames(1, 0.1);
    EventManager::UpgradeDetailEvent();
    GameData::redyUpDetails[1] = true;
    // 2.9 s after the upgrade is still too early; the two frames that follow bring it to 3.1 s.
    Frames(29, 0.1);
    EXPECT_FALSE(tutorial->actual[TutorialController::Upgrade]);
    Frames(2, 0.1);  // 3 s (the idle wait at engine level 3) after the upgrade
    EXPECT_TRUE(tutorial->actual[TutorialController::Upgrade]);
    EXPECT_EQ(tutorial->redyIndex, 1);
    engine::GameObject* hand = tutorial->activeHand.Get();
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->ActiveSelf());
    // The hand has its own 3 s delay, counted from the start of the hint and not from the upgrade.
    Frames(31, 0.1);
    EXPECT_TRUE(hand->ActiveSelf());
    EXPECT_EQ(hand->LocalPosition(), button->LocalPosition());
    // Once the detail is no longer ready the hint has nothing to point at, and it ends within two
    // frames.
    GameData::redyUpDetails[1] = false;
    Frames(2, 0.1);
    EXPECT_FALSE(tutorial->tutorialAlredyWork);
}

TEST(LootTremorer, PulsesAfterAWholeSecondOrTwoAndComesBackToOne) {
    engine::Engine engine;
    auto* obj = engine::GameObject::Create("chest");
    obj->AddComponent<Tutorial::LootTremorer>();
    float biggest = 1.0f;
    int firstChange = -1;
    // 80 frames cover 4 s. Frame 20 is the first full second, and frame 41 allows a wait of two
    // seconds plus one frame.
    for (int frame = 1; frame <= 80; ++frame) {
        engine.Tick(0.05);
        const float x = obj->LocalScale().x;
        if (x != 1.0f && firstChange < 0) firstChange = frame;
        biggest = std::max(biggest, x);
    }
    ASSERT_GE(firstChange, 20);  // not before a whole second
    EXPECT_LE(firstChange, 41);
    EXPECT_NEAR(biggest, 1.3f, 1e-3f);  // 4 frames of 3 x 0.5 x 0.05 over time/3
    // The loop above may stop in the middle of a pulse, so this one runs on until the scale is
    // back at 1. The limit of 200 frames keeps a scale that never returns from hanging the test.
    for (int frame = 0; frame < 200 && obj->LocalScale().x != 1.0f; ++frame) engine.Tick(0.05);
    EXPECT_FLOAT_EQ(obj->LocalScale().x, 1.0f);
    EXPECT_FLOAT_EQ(obj->LocalScale().y, obj->LocalScale().x);
}

}  // namespace
