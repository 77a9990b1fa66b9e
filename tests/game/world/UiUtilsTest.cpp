/*
 * Checks the small helpers that tie the interface to the mine: whether a tap is swallowed by the
 * interface and clicks, how labels and world objects follow each other, and how effects start and
 * destroy themselves. The tap rules are tested first on plain lists of tags, then through a real
 * event system with queued touches. PointerOverUI answers through a hook that
 * IsPointerOverUIObject::Install() sets, so the tests install it before they expect a hit. Touches
 * and followers take effect during a frame, so a frame is run before the results are read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/drop/PointerOverUI.h"
#include "game/core/events/EventManager.h"
#include "game/world/ui/IsPointerOverUIObject.h"
#include "game/world/ui/UiUtilities.h"
#include "platform/engine/Screen.h"
#include "platform/input/Touch.h"
#include "platform/ui/testing/UiDriver.h"
#include "platform/ui/UiFactory.h"
#include "tests/game/world/WorldTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;

TEST(UiUtils, TheFirstTaggedHitDecidesWhetherATapIsSwallowed) {
    const std::string unperm = "UnpermeableUI", perm = "PermeableUI", plain = "Untagged";
    struct Case {
        std::vector<std::string> hits;  // topmost first
        bool swallowed;
        bool sound;
    };
    // Two separate rules are at work. The first hit with either tag decides on swallowing,
    // untagged hits above it are passed over, and a list with no tagged hit swallows as long as it
    // isn't empty. The sound needs an unpermeable hit anywhere in the list, which is why the
    // second row lets the tap through and still clicks.
    const std::vector<Case> cases = {
        {{unperm, perm}, true, true},
        {{perm, unperm}, false, true},
        {{plain, perm}, false, false},
        {{plain}, true, false},
        {{}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hits.size());
        EXPECT_EQ(IsPointerOverUIObject::SwallowsTap(c.hits), c.swallowed);
        EXPECT_EQ(IsPointerOverUIObject::PlaysTapSound(c.hits), c.sound);
    }
}

using UiComponents = worldtest::WorldTest;

TEST_F(UiComponents, WithoutAnEventSystemThePointerIsOverNothing) {
    int sounds = 0;
    EventManager::PlaySound.Subscribe([&](SoundType) { ++sounds; });
    EXPECT_FALSE(PointerOverUI::IsOver());  // no hook installed
    IsPointerOverUIObject::Install();
    // With the hook in place but no event system there is nothing to raycast with, and the answer
    // is still false instead of a failure.
    EXPECT_FALSE(PointerOverUI::IsOver());
    PointerOverUI::CheckSound();
    EXPECT_EQ(sounds, 0);
}

TEST_F(UiComponents, ATapIsSwallowedByTheTaggedInterfaceUnderIt) {
    // A real raycast: an unpermeable panel, a permeable strip over it, bare cave beside them.
    ui::CreateEventSystem();
    auto* root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
    auto* panel = ui::CreateRect("Panel", root, {400, 400}, {-200, 0});
    ui::AddImage(panel);
    panel->GetGameObject()->SetTag(IsPointerOverUIObject::kUnpermeable);
    // Same centre as the panel but smaller and created later, so it lies on top and a tap at its
    // middle hits both.
    auto* strip = ui::CreateRect("Strip", root, {100, 100}, {-200, 0});
    ui::AddImage(strip);
    strip->GetGameObject()->SetTag(IsPointerOverUIObject::kPermeable);
    // The panel covers x from -400 to 0 and this element from 250 to 350, so a tap on it hits
    // nothing that is tagged.
    auto* edge = ui::CreateRect("Edge", root, {100, 100}, {300, 0});
    ui::AddImage(edge);
    IsPointerOverUIObject::Install();
    int sounds = 0;
    EventManager::PlaySound.Subscribe([&](SoundType) { ++sounds; });
    // The result is read between Down and Up, after a frame has taken in the queued touch. The Up
    // and its frame then clear the touch, so the next tap starts fresh.
    const auto tapAt = [&](const engine::GameObject* target) {
        input::Touches::Queue({0, input::TouchEventKind::Down, ui::testing::UiDriver::CenterOf(target)});
        Frames(1, 1.0 / 60);
        const bool over = PointerOverUI::IsOver();
        PointerOverUI::CheckSound();
        input::Touches::Queue({0, input::TouchEventKind::Up, ui::testing::UiDriver::CenterOf(target)});
        Frames(1, 1.0 / 60);
        return over;
    };
    EXPECT_FALSE(tapAt(strip->GetGameObject()));  // the permeable strip is topmost
    EXPECT_EQ(sounds, 1);                          // the panel below it still clicks
    EXPECT_TRUE(tapAt(edge->GetGameObject()));     // an untagged element swallows too
    EXPECT_EQ(sounds, 1);
    // Close to the corner of the screen, away from the three elements.
    input::Touches::Queue({0, input::TouchEventKind::Down, {5, 5}});
    Frames(1, 1.0 / 60);
    EXPECT_FALSE(PointerOverUI::IsOver());  // bare cave
}

TEST_F(UiComponents, KeepersFollowTheirTargetsOnScreenAndInTheWorld) {
    engine::Screen::SetSize(1080, 1920);
    auto* camObj = engine::GameObject::Create("cam");
    camObj->SetPosition({540, 960, -20});
    auto* cam = camObj->AddComponent<render2d::Camera>();
    cam->SetOrthographicSize(960);  // one unit a pixel
    auto* target = engine::GameObject::Create("beam");
    target->SetPosition({100, 200, 0});
    auto* keeperObj = engine::GameObject::Create("label");
    auto* keeper = keeperObj->AddComponent<UIElementPosKeeper>();
    keeper->target = target;
    // The offsets are added to the target's place on the screen: 100 + 5 and 200 + 7.
    keeper->XOffset = 5;
    keeper->YOffset = 7;
    Frames(1, 0.02);
    EXPECT_NEAR(keeperObj->Position().x, 105, 1e-3f);
    EXPECT_NEAR(keeperObj->Position().y, 207, 1e-3f);
    // For a beam the target's x is ignored: half of the 1080 wide screen plus the offset gives 540
    // + 5 = 545.
    keeper->isBeam = true;
    Frames(1, 0.02);
    EXPECT_NEAR(keeperObj->Position().x, 545, 1e-3f);  // centred across the screen

    auto* under = engine::GameObject::Create("under")->AddComponent<UnderUITargeter>();
    under->cam = cam;
    auto* canvas = ui::CreateCanvas("Canvas", {1080, 1920});
    auto* rectObj = engine::GameObject::Create("rect", canvas->GetGameObject());
    under->targetTransform = rectObj->AddComponent<ui::RectTransform>();
    Frames(1, 0.02);
    under->targetTransform->SetWorldPosition({300, 400});
    // With the camera moved from x 540 to 640, the pixel at x 300 shows the world's x 400. The
    // height is unchanged, so y stays 400.
    camObj->SetPosition({640, 960, -20});  // the world is 100 units right of the screen
    Frames(1, 0.02);
    EXPECT_NEAR(under->screenToWorldPosition.x, 400, 1e-3f);
    EXPECT_NEAR(under->GetGameObject()->Position().y, 400, 1e-3f);
    // The camera stands at z -20, but the follower is kept on the plane z 0.
    EXPECT_FLOAT_EQ(under->GetGameObject()->Position().z, 0);
    engine::Screen::SetSize(0, 0);
}

TEST_F(UiComponents, ActivationTriggersThePickUpAndAnEndStateDestroysAfterItsLength) {
    auto* obj = engine::GameObject::Create("effect");
    auto* animator = obj->AddComponent<render2d::Animator>();
    animator->AddState({"Idle", 1.0f, true});
    animator->AddState({"End", 0.5f}).With(std::make_shared<DestroyAfterEnd>());
    obj->AddComponent<StartAnimationWhenActive>();
    EXPECT_TRUE(animator->IsTriggerSet("PickUp"));
    // The trigger is cleared by hand so that the later check can only pass if activating the
    // object set it again.
    animator->ResetTrigger("PickUp");
    obj->SetActive(false);
    obj->SetActive(true);
    EXPECT_TRUE(animator->IsTriggerSet("PickUp"));
    const engine::Ref<engine::GameObject> alive(obj);
    animator->Play("End");
    // The End state lasts 0.5 s: the object is still there after 0.4 s and gone after 0.6 s.
    Frames(4, 0.1);
    EXPECT_TRUE(alive);
    Frames(2, 0.1);
    EXPECT_FALSE(alive);
}

}  // namespace
