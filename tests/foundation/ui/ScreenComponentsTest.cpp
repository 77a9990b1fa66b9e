/*
 * Drives the paging scroll view, the pinch detector and the submit-aware input field with
 * synthetic pointers and keys, and checks which events they raise and where the content comes to
 * rest. The fixture builds the canvas and event system before each test; Paginator() adds a scroll
 * view whose events land in selected and ended. Input only takes effect as frames run, so tests
 * queue or drag, advance the driver, then compare. A frame lasts 0.05 seconds, and the expected
 * positions and frame counts follow from that and the speed a test sets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ui/ScreenComponents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/testing/UiDriver.h"

namespace {

using namespace Korvel::UI::Additional;
using engine::Vector2;

// The engine is declared first because the driver holds a reference to it and the constructor body
// already creates objects in it. Members go in reverse order, so the recorded vectors die before
// the engine does.
class ScreenComponentsTest : public ::testing::Test {
protected:
    ScreenComponentsTest() {
        engine::Screen::SetSize(1080, 1920);  // canvas units are pixels
        root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
        ui::CreateEventSystem();
    }
    // One page is as wide as the view, 300 units, and indexOffset shifts the reported numbers:
    // index 2 rests at x -600 and is reported as page 7. A second call overwrites `view`, while
    // its events still append to the same two vectors.
    ScrollPaginator* Paginator(float contentWidth = 3000) {
        view = ui::CreateScrollView("pages", root, {300, 400}, {contentWidth, 400});
        view.scroll->vertical = false;
        view.scroll->movementType = ui::ScrollRect::MovementType::Unrestricted;
        auto* p = view.scroll->GetGameObject()->AddComponent<ScrollPaginator>();
        p->fullPageSize = false;
        p->pageSize = 300;
        p->indexOffset = 5;
        p->OnPageSelected().AddListener([this](int page) { selected.push_back(page); });
        p->OnEndMove().AddListener([this](int page) { ended.push_back(page); });
        return p;
    }
    float X() const { return view.content->AnchoredPosition().x; }
    void Run(int frames) { driver.Frames(frames); }

    engine::Engine engine;
    ui::testing::UiDriver driver{engine, 0.05};
    ui::RectTransform* root = nullptr;
    ui::ScrollView view{};
    std::vector<int> selected, ended;
};

TEST_F(ScreenComponentsTest, PageMoveReportsItsPageWhenChosenAndWhenArrived) {
    ScrollPaginator* p = Paginator();
    p->moveNextVelocity = 1000;
    p->MoveToIndex(2, false);  // x -600: page 5 + 2
    EXPECT_EQ(selected, std::vector<int>{7});
    // The move takes 600 / 1000 = 0.6 seconds, which is 12 frames of 0.05. After 11 frames only
    // 0.55 seconds have passed, so the end must not have been reported yet.
    Run(11);
    EXPECT_TRUE(ended.empty());
    Run(1);  // 600 units at 1000 per second
    EXPECT_EQ(X(), -600.0f);
    EXPECT_EQ(ended, std::vector<int>{7});
    EXPECT_EQ(p->AnimationId(), -1);
    EXPECT_EQ(p->CurrentPage(), 7);
}

TEST_F(ScreenComponentsTest, ANewMoveReplacesTheRunningOne) {
    ScrollPaginator* p = Paginator();
    p->moveNextVelocity = 1000;
    p->MoveToIndex(1, false);
    // The id is kept because the next move gives the paginator another tween, and the test must
    // ask about the old one.
    const int first = p->AnimationId();
    Run(1);
    p->MoveToIndex(3, false);
    EXPECT_FALSE(tween::IsTweening(first));
    Run(40);
    // The replaced move reports its choice, page 6, but never an arrival. Only index 3, page 8,
    // ends.
    EXPECT_EQ(ended, std::vector<int>{8});
    EXPECT_EQ(X(), -900.0f);
    EXPECT_EQ(selected, (std::vector<int>{6, 8}));
}

TEST_F(ScreenComponentsTest, ClosestPageAndContentBounds) {
    ScrollPaginator* p = Paginator(1000);
    // -420 lies 120 units from -300 and 180 from -600, so -300 wins.
    view.content->SetAnchoredPosition({-420, 0});
    p->MoveToClosest(0);  // candidates -300, 0, -600
    Run(60);
    EXPECT_EQ(X(), -300.0f);
    p->blockOnContentBounds = true;
    // At 300 units a page, -4 would be -1200 and 1 would be 300; with the bounds on, they are held
    // at -900 and 0.
    EXPECT_EQ(p->IndexToPos(-4), -900.0f);
    EXPECT_EQ(p->IndexToPos(1), 0.0f);
    p->LockOnIndex(1, true);
    EXPECT_EQ(X(), -300.0f);
    EXPECT_EQ(p->IndexToPos(-3), -300.0f);  // every target is the locked page
    p->pageSize = 0;  // before the page size is known: page 0, no division
    EXPECT_EQ(p->PosToIndex(-420), 0);
}

TEST_F(ScreenComponentsTest, SlowShortDragPastTheDistanceMovesToTheNextPage) {
    ScrollPaginator* p = Paginator();
    p->minDistanceToNextItem = 50;
    const Vector2 from = ui::testing::UiDriver::CenterOf(view.scroll->GetGameObject());
    // 90 pixels left in 3-pixel steps, then held: a slow release; the drag begins at the step
    // that reaches the 10-pixel threshold (12 pixels), so the content moved 78.
    driver.Drag(from, from + Vector2{-90, 0}, 30, 10);
    // 78 units is well short of half a page, but more than minDistanceToNextItem, so the drag
    // still counts as a turn to index 1, reported as 6.
    EXPECT_EQ(selected, std::vector<int>{6});
    const float start = X();
    EXPECT_NEAR(start, -78.0f, 1e-3f);
    Run(1);
    EXPECT_LT(X(), start);
    // 2.22 seconds are about 45 frames, so 60 leave room to arrive.
    Run(60);  // 222 units at the minimum speed of 100 per second
    EXPECT_EQ(X(), -300.0f);
    EXPECT_EQ(ended, std::vector<int>{6});
}

TEST_F(ScreenComponentsTest, AFlingTurnsThePageTheWayTheFingerWent) {
    // Each drag is run with both values of canSkip, so only that setting can change endX. Dragging
    // 400 left from 0 ends two pages on at -600 when counting from the content, but one page on at
    // -300 when counting from the start.
    struct Case {
        const char* what;
        float startX, dragX;
        bool canSkip;
        float endX;
    };
    const Case cases[] = {
        {"left, counted from where the content is", 0, -400, true, -600},
        {"left, counted from where the drag began", 0, -400, false, -300},
        {"right, counted from where the content is", -600, 200, true, 0},
        {"right, counted from where the drag began", -600, 200, false, -300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScrollPaginator* p = Paginator();
        p->canSkipPagesByFling = c.canSkip;
        view.content->SetAnchoredPosition({c.startX, 0});
        const Vector2 from = ui::testing::UiDriver::CenterOf(view.scroll->GetGameObject());
        driver.Drag(from, from + Vector2{c.dragX, 0}, 4);  // fast: well over 100 per second
        Run(40);
        EXPECT_EQ(X(), c.endX);
        // Each case puts its view at the same place. The old one must go at once, or the next drag
        // would start over two views.
        engine::DestroyImmediate(view.scroll->GetGameObject());
    }
}

TEST_F(ScreenComponentsTest, PinchNeedsExactlyTheFirstTwoFingers) {
    ui::RectTransform* photo = ui::CreateRect("photo", root, {1000, 1000});
    ui::AddImage(photo);
    auto* pinch = photo->GetGameObject()->AddComponent<PinchZoomUI>();
    // The listeners hold these locals by reference, and the locals die before the fixture's
    // engine, so no pinch event may come after the test body returns.
    int started = 0, endedCount = 0;
    std::vector<float> diffs;
    pinch->OnPinchStarted().AddListener([&] { ++started; });
    pinch->OnPinchEnded().AddListener([&] { ++endedCount; });
    pinch->OnScaleDiffChanged().AddListener([&](float d) { diffs.push_back(d); });
    ui::EventSystem* es = ui::EventSystem::Current();
    es->QueuePointerDown(0, {340, 960});
    es->QueuePointerDown(1, {740, 960});
    Run(1);
    EXPECT_TRUE(pinch->InPinch());
    EXPECT_EQ(started, 1);
    // 400 apart to 300 apart in one frame.
    es->QueuePointerMove(0, {390, 960});
    es->QueuePointerMove(1, {690, 960});
    Run(1);
    // Both fingers moved, yet the frame yields a single report.
    ASSERT_EQ(diffs.size(), 1u);
    // Fingers closing by 100 units give a positive difference, 0.1 here.
    EXPECT_NEAR(diffs[0], 0.1f, 1e-6f);
    // A third finger changes nothing; lifting one of three does not end the pinch.
    es->QueuePointerDown(2, {540, 700});
    es->QueuePointerMove(2, {600, 700});
    Run(1);
    EXPECT_EQ(diffs.size(), 1u);
    es->QueuePointerUp(2, {600, 700});
    Run(1);
    EXPECT_TRUE(pinch->InPinch());
    // The third finger is already up, so this leaves one finger and ends the pinch.
    es->QueuePointerUp(1, {690, 960});
    Run(1);
    EXPECT_FALSE(pinch->InPinch());
    EXPECT_EQ(endedCount, 1);

    // Switching detection off forgets the fingers but not the pinch; it ends once one tracked
    // finger is left when a finger comes up.
    es->QueuePointerUp(0, {390, 960});
    es->QueuePointerDown(3, {340, 960});
    es->QueuePointerDown(4, {740, 960});
    Run(1);
    ASSERT_TRUE(pinch->InPinch());
    pinch->SetDetectEnabled(false);
    EXPECT_TRUE(pinch->Pointers().empty());
    EXPECT_TRUE(pinch->InPinch());
    pinch->SetDetectEnabled(true);
    es->QueuePointerDown(5, {540, 500});
    Run(1);
    // Finger 3 was forgotten when detection went off, but its release still triggers the check.
    // Finger 5 is then the only tracked one, so the pinch ends.
    es->QueuePointerUp(3, {340, 960});
    Run(1);
    EXPECT_FALSE(pinch->InPinch());
    EXPECT_EQ(endedCount, 2);
}

TEST_F(ScreenComponentsTest, DisablingMidPinchEndsItSoOneFingerNeverZooms) {
    ui::RectTransform* photo = ui::CreateRect("photo", root, {1000, 1000});
    ui::AddImage(photo);
    auto* pinch = photo->GetGameObject()->AddComponent<PinchZoomUI>();
    int endedCount = 0;
    std::vector<float> diffs;
    pinch->OnPinchEnded().AddListener([&] { ++endedCount; });
    pinch->OnScaleDiffChanged().AddListener([&](float d) { diffs.push_back(d); });
    ui::EventSystem* es = ui::EventSystem::Current();
    es->QueuePointerDown(0, {340, 960});
    es->QueuePointerDown(1, {740, 960});
    Run(1);
    ASSERT_TRUE(pinch->InPinch());
    // No frame runs before the checks below: the end event has to come from the disabling itself.
    pinch->SetEnabled(false);
    EXPECT_FALSE(pinch->InPinch());
    EXPECT_EQ(endedCount, 1);
    es->QueuePointerUp(0, {340, 960});
    es->QueuePointerUp(1, {740, 960});
    Run(1);
    pinch->SetEnabled(true);
    // A single new finger moves 60 units. Were either old finger still remembered, this would look
    // like a pinch and fill diffs.
    es->QueuePointerDown(2, {540, 960});
    es->QueuePointerMove(2, {600, 960});
    Run(2);
    EXPECT_FALSE(pinch->InPinch());
    EXPECT_TRUE(diffs.empty());
    engine::DestroyImmediate(photo->GetGameObject());  // no pinch left to end
    EXPECT_EQ(endedCount, 1);
}

TEST_F(ScreenComponentsTest, SubmitAwareFieldTellsHowTheEditEnded) {
    ui::RectTransform* rt = ui::CreateRect("chat", root, {600, 100}, {0, 300});
    ui::AddImage(rt);
    auto* field = rt->GetGameObject()->AddComponent<SubmitableInputField>();
    ui::AddImage(ui::CreateRect("elsewhere", root, {100, 100}, {0, -500}));
    std::vector<bool> ends;
    // IsSubmitNow is read inside the event because it only tells the reason during the callback;
    // after the edits it is false again, as checked at the end.
    field->onEndEdit.AddListener([&](const std::string&) { ends.push_back(field->IsSubmitNow()); });
    const Vector2 elsewhere = ui::testing::UiDriver::CenterOf(engine::GameObject::Find("elsewhere"));

    driver.Type(field, "hi");
    driver.Submit();  // enter key
    driver.Type(field, "!");
    driver.ClickAt(elsewhere);  // focus lost by a tap
    driver.Click(field->GetGameObject());
    driver.PressKey(ui::Key::Escape);

    // Support is switched through a static call rather than on a fixture object, so the test puts
    // it back to false below.
    ui::OnScreenKeyboard::SetSupported(true);
    driver.Click(field->GetGameObject());
    ui::OnScreenKeyboard::Current()->PressDone();
    Run(1);
    driver.Click(field->GetGameObject());
    // With the on-screen keyboard, losing focus counts as a submit, unlike the tap elsewhere
    // above, which gives false.
    ui::OnScreenKeyboard::Current()->LoseFocus();
    Run(1);
    ui::OnScreenKeyboard::SetSupported(false);

    EXPECT_EQ(ends, (std::vector<bool>{true, false, false, true, true}));
    EXPECT_FALSE(field->IsSubmitNow());
    EXPECT_EQ(field->GetText(), "hi!");
}

}  // namespace
