/*
 * Checks the UI layer by building small canvases in code, playing input to them and comparing the
 * outcome with figures worked out by hand. The fixture sets up a 480 x 800 screen, one canvas and
 * an event system for each test, and the driver then advances frames and sends pointer and key
 * input. Listeners append to local lists, so the order and number of events are checked along with
 * the final state. Rectangles are sized in canvas units while the driver works in screen pixels,
 * hence the factor s in several tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UiFactory.h"
#include "platform/ui/testing/UiDriver.h"

namespace {

using engine::Vector2;

// The tolerance is absolute and applies to x and y separately. EXPECT rather than ASSERT lets both
// components be reported and the calling test go on.
void ExpectNear(Vector2 a, Vector2 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

class UiTest : public ::testing::Test {
protected:
    UiTest() {
        // The size is set before the canvas exists, because the canvas takes its scale from the
        // screen. The match value of 0.0 looks at the width alone.
        engine::Screen::SetSize(480, 800);
        canvas = ui::CreateCanvas("Canvas", {1080, 1920}, 0.0f);
        root = canvas->GetComponent<ui::RectTransform>();
        ui::CreateEventSystem();
        driver.Frames(1);
    }
    // Declared before the driver, whose initializer uses it: members are built in this order and
    // destroyed in reverse.
    engine::Engine engine;
    ui::testing::UiDriver driver{engine, 0.05};
    ui::Canvas* canvas = nullptr;
    ui::RectTransform* root = nullptr;
};

TEST_F(UiTest, StretchedChildUnderScaledCanvas) {
    // Matching width: 480 / 1080, so the canvas is 1080 x 1800 units.
    const float s = 480.0f / 1080.0f;
    EXPECT_NEAR(canvas->ScaleFactor(), s, 1e-6f);
    ExpectNear(root->Size(), {1080, 1800});

    ui::RectTransform* child = ui::CreateRect("child", root);
    // The insets run left, right, top, bottom: 1080 - 10 - 20 = 1050 wide and 1800 - 30 - 40 =
    // 1730 high.
    ui::Stretch(child, 10, 20, 30, 40);
    ExpectNear(child->Size(), {1050, 1730});
    Vector2 corners[4];
    child->GetWorldCorners(corners);
    // Corners are in screen pixels, bottom left first and then clockwise.
    ExpectNear(corners[0], {10 * s, 40 * s});
    ExpectNear(corners[2], {480 - 20 * s, 800 - 30 * s});

    // A fixed-size rectangle at the top left, placed by its pivot.
    ui::RectTransform* box = ui::CreateRect("box", child, {200, 100});
    box->SetAnchors({0, 1}, {0, 1});
    box->SetPivot({0, 1});
    box->SetAnchoredPosition({5, -5});
    box->GetWorldCorners(corners);
    // The parent's inset and the box's own offset add up: 15 units from the left and 35 below the
    // top, about (6.7, 784.4) in pixels.
    ExpectNear(corners[1], {(10 + 5) * s, 800 - (30 + 5) * s});
    Vector2 local;
    // Local points are in canvas units from the pivot, here the top left corner, with y up. So 50
    // * s pixels right and 20 * s down come back as (50, -20).
    ASSERT_TRUE(ui::RectTransformUtility::ScreenPointToLocalPointInRectangle(box, corners[1] + Vector2{s * 50, -s * 20}, local));
    ExpectNear(local, {50, -20});
    EXPECT_TRUE(box->ContainsScreenPoint(corners[1] + Vector2{1, -1}));
    EXPECT_FALSE(box->ContainsScreenPoint(corners[1] + Vector2{-1, 1}));

    // Offsets round-trip through anchored position and size.
    child->SetOffsetMin({0, 0});
    // Moving the lower left corner must leave the upper right one in place; its insets read as
    // negative offsets.
    ExpectNear(child->OffsetMin(), {0, 0});
    ExpectNear(child->OffsetMax(), {-20, -30});
}

TEST_F(UiTest, ClickReachesTheTopmostButtonOnly) {
    std::vector<std::string> clicks;
    // Both rectangles share the canvas centre, and high is the later sibling, so it lies on top of
    // low.
    ui::RectTransform* lowRect = ui::CreateRect("low", root, {300, 300});
    ui::Button* low = ui::AddButton(lowRect);
    lowRect->GetGameObject()->SetTag("PermeableUI");
    ui::RectTransform* highRect = ui::CreateRect("high", root, {200, 200});
    ui::Button* high = ui::AddButton(highRect);
    highRect->GetGameObject()->SetTag("UnpermeableUI");
    low->onClick.AddListener([&] { clicks.push_back("low"); });
    high->onClick.AddListener([&] { clicks.push_back("high 1"); });
    high->onClick.AddListener([&] { clicks.push_back("high 2"); });

    const Vector2 centre = ui::testing::UiDriver::CenterOf(highRect->GetGameObject());
    const auto hits = ui::EventSystem::RaycastAll(centre);
    // The next lines index into the list, whose first entry is the topmost hit.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].tag, "UnpermeableUI");
    EXPECT_EQ(hits[1].tag, "PermeableUI");

    EXPECT_TRUE(driver.Click(highRect->GetGameObject()));
    EXPECT_EQ(clicks, (std::vector<std::string>{"high 1", "high 2"}));

    // Not interactable: the press stops at the top button and nothing clicks.
    clicks.clear();
    high->SetInteractable(false);
    driver.Click(highRect->GetGameObject());
    EXPECT_TRUE(clicks.empty());

    // A group that lets rays through hands the tap to the button below.
    auto* group = highRect->GetGameObject()->AddComponent<ui::CanvasGroup>();
    group->blocksRaycasts = false;
    // Click answers for the object it was given: false here, although the tap did reach low.
    EXPECT_FALSE(driver.Click(highRect->GetGameObject()));
    EXPECT_EQ(clicks, (std::vector<std::string>{"low"}));

    // Programmatic invoke runs the listeners in order.
    clicks.clear();
    // Invoke goes past the pointer checks: high is still not interactable and its group still
    // ignores rays, yet both listeners run.
    high->onClick.Invoke();
    EXPECT_EQ(clicks, (std::vector<std::string>{"high 1", "high 2"}));
}

TEST_F(UiTest, HigherCanvasWinsAndDraggingOffCancelsTheClick) {
    // The last argument sorts this canvas above the fixture's, so its 400 x 400 blocker covers the
    // 200 x 200 button.
    ui::Canvas* overlay = ui::CreateCanvas("Overlay", {1080, 1920}, 0.0f, 10);
    ui::RectTransform* blocker = ui::CreateRect("blocker", overlay->GetComponent<ui::RectTransform>(), {400, 400});
    ui::AddImage(blocker);
    int clicks = 0;
    ui::Button* b = ui::AddButton(ui::CreateRect("b", root, {200, 200}));
    b->onClick.AddListener([&] { ++clicks; });
    EXPECT_FALSE(driver.Click(b->GetGameObject()));
    EXPECT_EQ(clicks, 0);
    blocker->GetGameObject()->SetActive(false);
    EXPECT_TRUE(driver.Click(b->GetGameObject()));
    EXPECT_EQ(clicks, 1);
    // Press on the button, release outside it: no click.
    const Vector2 c = ui::testing::UiDriver::CenterOf(b->GetGameObject());
    // The button is 200 units wide, about 89 pixels, so a release 200 pixels to the right is well
    // past its edge.
    driver.Drag(c, c + Vector2{200, 0}, 2);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, DragScrollsTheContentAndRaisesValueChanged) {
    // Content 1000 high in a view of 300 can travel 700 units; the normalized position is 1 at the
    // top end and 0 at the bottom.
    auto view = ui::CreateScrollView("scroll", root, {400, 300}, {400, 1000});
    view.scroll->horizontal = false;
    view.scroll->movementType = ui::ScrollRect::MovementType::Clamped;
    // A button inside the content: dragging over it scrolls instead of clicking.
    int clicks = 0;
    ui::RectTransform* itemRect = ui::CreateRect("item", view.content, {400, 100});
    itemRect->SetAnchors({0, 1}, {0, 1});
    itemRect->SetPivot({0, 1});
    ui::AddButton(itemRect)->onClick.AddListener([&] { ++clicks; });
    std::vector<Vector2> changes;
    view.scroll->onValueChanged.AddListener([&](Vector2 v) { changes.push_back(v); });
    driver.Frames(1);
    EXPECT_NEAR(view.scroll->VerticalNormalizedPosition(), 1.0f, 1e-4f);

    const float s = canvas->ScaleFactor();
    driver.DragScroll(view.scroll, {0, 200 * s}, 10, 3);  // finger moves up: content scrolls up
    EXPECT_EQ(clicks, 0);
    ASSERT_FALSE(changes.empty());
    // The distance up to the drag threshold does not scroll; a little inertia follows.
    EXPECT_GT(view.content->AnchoredPosition().y, 150.0f);
    EXPECT_LT(view.content->AnchoredPosition().y, 200.0f);
    EXPECT_LT(changes.back().y, 1.0f);

    // Clamped: a long drag stops at the far end (content 1000, view 300).
    driver.DragScroll(view.scroll, {0, 2000 * s}, 10, 3);
    driver.Frames(5);
    EXPECT_NEAR(view.content->AnchoredPosition().y, 700, 0.5f);
    EXPECT_NEAR(view.scroll->VerticalNormalizedPosition(), 0.0f, 1e-3f);
}

TEST_F(UiTest, InertiaKeepsScrollingAfterAFlingAndStopMovementHalts) {
    auto view = ui::CreateScrollView("scroll", root, {400, 300}, {400, 5000});
    view.scroll->horizontal = false;
    view.scroll->movementType = ui::ScrollRect::MovementType::Unrestricted;
    driver.Frames(1);
    const float s = canvas->ScaleFactor();
    driver.DragScroll(view.scroll, {0, 300 * s}, 3);
    // Read after the drag has ended, so the comparison below sees only movement made without the
    // pointer.
    const float released = view.content->AnchoredPosition().y;
    EXPECT_GT(view.scroll->Velocity().y, 0.0f);
    driver.Frames(2);
    EXPECT_GT(view.content->AnchoredPosition().y, released);
    view.scroll->StopMovement();
    const float stopped = view.content->AnchoredPosition().y;
    driver.Frames(3);
    // Exact equality on purpose: after StopMovement not even a small remaining velocity may move
    // the content.
    EXPECT_EQ(view.content->AnchoredPosition().y, stopped);
}

TEST_F(UiTest, InputFieldLimitsTypingAndTellsSubmitFromFocusLoss) {
    ui::RectTransform* fieldRect = ui::CreateRect("field", root, {400, 80}, {0, 200});
    ui::AddImage(fieldRect);
    auto* field = fieldRect->GetGameObject()->AddComponent<ui::InputField>();
    field->SetCharacterLimit(5);
    std::vector<std::string> ends, submits, values;
    field->onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
    field->onSubmit.AddListener([&](const std::string& t) { submits.push_back(t); });
    field->onValueChanged.AddListener([&](const std::string& t) { values.push_back(t); });

    // The emoji takes two UTF-16 units: "abc" + emoji fills the limit of 5.
    driver.Type(field, "abc\xF0\x9F\x98\x80xyz");
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(field->GetText(), "abc\xF0\x9F\x98\x80");
    // One Backspace removes both units of the emoji; removing a single unit would leave half a
    // surrogate pair.
    driver.PressKey(ui::Key::Backspace);
    EXPECT_EQ(field->GetText(), "abc");
    driver.Submit();
    EXPECT_FALSE(field->IsFocused());
    // A submit also ends the edit, so both events fire, each with the final text.
    EXPECT_EQ(ends, std::vector<std::string>{"abc"});
    EXPECT_EQ(submits, std::vector<std::string>{"abc"});

    // Focus, then tap elsewhere: the edit ends without a submit.
    driver.Type(field, "d");
    ui::AddImage(ui::CreateRect("elsewhere", root, {100, 100}, {0, -300}));
    driver.ClickAt(ui::testing::UiDriver::CenterOf(engine::GameObject::Find("elsewhere")));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(ends.back(), "abcd");
    EXPECT_EQ(submits.size(), 1u);

    // Escape cancels.
    driver.Click(field->GetGameObject());
    driver.PressKey(ui::Key::Escape);
    EXPECT_TRUE(field->WasCanceled());
    // Cancelling raises onEndEdit too, the third time after the submit and the loss of focus.
    EXPECT_EQ(ends.size(), 3u);
    // The first change already carries all the accepted text, so the typed string does not arrive
    // letter by letter.
    EXPECT_EQ(values.front(), "abc\xF0\x9F\x98\x80");
}

TEST_F(UiTest, OnScreenKeyboardEditsTheFieldAndItsDoneSubmits) {
    // This switch is static and not part of the fixture, so the test turns it off again at its
    // end.
    ui::OnScreenKeyboard::SetSupported(true);
    ui::RectTransform* fieldRect = ui::CreateRect("field", root, {400, 80});
    ui::AddImage(fieldRect);
    auto* field = fieldRect->GetGameObject()->AddComponent<ui::InputField>();
    std::vector<std::string> submits;
    field->onSubmit.AddListener([&](const std::string& t) { submits.push_back(t); });
    driver.Click(field->GetGameObject());
    ASSERT_TRUE(ui::OnScreenKeyboard::Visible());
    ui::OnScreenKeyboard::Current()->SetText("hello");
    driver.Frames(1);
    EXPECT_EQ(field->GetText(), "hello");
    ui::OnScreenKeyboard::Current()->PressDone();
    driver.Frames(1);
    EXPECT_FALSE(ui::OnScreenKeyboard::Visible());
    EXPECT_EQ(submits, std::vector<std::string>{"hello"});
    ui::OnScreenKeyboard::SetSupported(false);
}

TEST_F(UiTest, GroupAlphaMultipliesDownTheTree) {
    ui::RectTransform* outer = ui::CreateRect("outer", root);
    outer->GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    ui::RectTransform* inner = ui::CreateRect("inner", outer);
    inner->GetGameObject()->AddComponent<ui::CanvasGroup>()->alpha = 0.5f;
    ui::Image* img = ui::AddImage(ui::CreateRect("img", inner), {1, 1, 1, 0.8f});
    // The colour's alpha is multiplied by both groups: 0.8 * 0.5 * 0.5 = 0.2. Once the inner group
    // ignores its parents, the outer factor drops out and 0.4 is left.
    EXPECT_NEAR(img->EffectiveAlpha(), 0.2f, 1e-6f);
    inner->GetComponent<ui::CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_NEAR(img->EffectiveAlpha(), 0.4f, 1e-6f);
}

TEST_F(UiTest, VerticalLayoutStacksChildrenAndReportsItsPreferredHeight) {
    ui::RectTransform* box = ui::CreateRect("box", root, {300, 500});
    auto* group = box->GetGameObject()->AddComponent<ui::VerticalLayoutGroup>();
    // Left, right, top, bottom: a child gets 300 - 10 - 10 = 280 of the width.
    group->padding = {10, 10, 20, 5};
    group->spacing = 4;
    // With expansion on, the children would share the 351 units that the preferred 149 leave of
    // the box's 500.
    group->childForceExpandHeight = false;
    for (float h : {50.0f, 70.0f}) {
        ui::RectTransform* c = ui::CreateRect("c", box);
        auto* e = c->GetGameObject()->AddComponent<ui::LayoutElement>();
        e->minHeight = h;
        e->preferredHeight = h;
    }
    ui::LayoutRebuilder::ForceRebuildLayoutImmediate(box);
    EXPECT_NEAR(group->PreferredHeight(), 20 + 50 + 4 + 70 + 5, 1e-4f);
    auto* first = box->GetGameObject()->GetChild(0)->GetComponent<ui::RectTransform>();
    auto* second = box->GetGameObject()->GetChild(1)->GetComponent<ui::RectTransform>();
    ExpectNear(first->Size(), {280, 50});
    ExpectNear(second->Size(), {280, 70});
    // Top edges in the box's space: 250 - 20 and 250 - 74.
    EXPECT_NEAR(first->LocalPositionInParent().y + first->GetRect().YMax(), 230, 1e-3f);
    // The box's origin is its centre, 250 below its top edge. The second child starts 20 + 50 + 4
    // = 74 down, hence 176.
    EXPECT_NEAR(second->LocalPositionInParent().y + second->GetRect().YMax(), 176, 1e-3f);
}

TEST_F(UiTest, TogglesSlidersAndPressTint) {
    // A group that forbids none on: tapping the other toggle moves the check.
    auto* group = root->GetGameObject()->AddComponent<ui::ToggleGroup>();
    std::vector<std::pair<int, bool>> changes;
    ui::Toggle* toggles[2];
    for (int i = 0; i < 2; ++i) {
        ui::RectTransform* rt = ui::CreateRect("t" + std::to_string(i), root, {100, 100}, {i * 200.0f, 0});
        ui::AddImage(rt);
        toggles[i] = rt->GetGameObject()->AddComponent<ui::Toggle>();
        toggles[i]->SetGroup(group);
        toggles[i]->onValueChanged.AddListener([&changes, i](bool on) { changes.push_back({i, on}); });
    }
    // Set without notifying, so the list records only what the taps do.
    toggles[0]->SetIsOnWithoutNotify(true);
    driver.Click(toggles[1]->GetGameObject());
    EXPECT_TRUE(toggles[1]->IsOn());
    EXPECT_FALSE(toggles[0]->IsOn());
    driver.Click(toggles[1]->GetGameObject());  // the only one on stays on
    EXPECT_TRUE(toggles[1]->IsOn());
    // The toggle losing the check reports before the one gaining it, and the second tap on toggle
    // 1 adds no entry.
    EXPECT_EQ(changes, (std::vector<std::pair<int, bool>>{{0, false}, {1, true}}));

    // A slider follows the pointer along its width, in whole numbers when asked.
    ui::RectTransform* sliderRect = ui::CreateRect("slider", root, {400, 40}, {0, -400});
    ui::AddImage(sliderRect);
    auto* slider = sliderRect->GetGameObject()->AddComponent<ui::Slider>();
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    std::vector<float> values;
    slider->onValueChanged.AddListener([&](float v) { values.push_back(v); });
    Vector2 corners[4];
    sliderRect->GetWorldCorners(corners);
    // Corner 0 to corner 3 is the bottom edge. At 0.72 of the range 0 to 10 the value is 7.2,
    // which rounds to 7.
    driver.ClickAt(Vector2::LerpUnclamped(corners[0], corners[3], 0.72f));
    EXPECT_EQ(slider->Value(), 7.0f);
    EXPECT_EQ(values, std::vector<float>{7});
    // Upright, it reads the pointer's height and its fill grows from the bottom.
    ui::RectTransform* upright = ui::CreateRect("upright", root, {40, 400}, {-300, 0});
    ui::AddImage(upright);
    auto* fill = ui::CreateRect("fill", upright, {40, 400});
    auto* tall = upright->GetGameObject()->AddComponent<ui::Slider>();
    tall->direction = ui::Slider::Direction::BottomToTop;
    tall->fillRect = engine::Ref<ui::RectTransform>(fill);
    upright->GetWorldCorners(corners);
    // Corner 0 to corner 1 is the left edge, so this point is a quarter of the way up, and the
    // fill's upper anchor follows the value there.
    driver.ClickAt(Vector2::LerpUnclamped(corners[0], corners[1], 0.25f));
    EXPECT_NEAR(tall->Value(), 0.25f, 1e-3f);
    EXPECT_EQ(fill->AnchorMin().y, 0.0f);
    EXPECT_NEAR(fill->AnchorMax().y, 0.25f, 1e-3f);

    // Pressing tints the target graphic with the pressed colour, over the fade duration.
    ui::Button* b = ui::AddButton(ui::CreateRect("b", root, {100, 100}, {0, 400}));
    b->colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    b->colors.fadeDuration = 0.1f;
    // Press leaves the pointer down, so the button stays held while the frames run.
    driver.Press(ui::testing::UiDriver::CenterOf(b->GetGameObject()));
    EXPECT_EQ(b->CurrentSelectionState(), ui::SelectionState::Pressed);
    // Two driver frames of 0.05 s cover the whole fade of 0.1 s, so the colour must have arrived
    // at 0.5 exactly.
    driver.Frames(2);
    EXPECT_EQ(b->TargetGraphic()->DisplayColor().r, 0.5f);
    b->SetInteractable(false);
    EXPECT_EQ(b->CurrentSelectionState(), ui::SelectionState::Disabled);
}

TEST_F(UiTest, EventListenersMayRemoveThemselvesWhileRunning) {
    ui::Event<int> event;
    std::vector<int> seen;
    // Declared ahead of the first listener, which captures it by reference; the real token is
    // stored before the first Invoke.
    ui::Event<int>::Token second = 0;
    event.AddListener([&](int v) {
        seen.push_back(v);
        // This takes effect within the running round: the second listener has not had its turn, so
        // -1 is never recorded. In the next round the token is already gone and removing it again
        // changes nothing.
        event.RemoveListener(second);
        event.AddListener([&](int w) { seen.push_back(w * 100); });
    });
    second = event.AddListener([&](int v) { seen.push_back(-v); });
    event.Invoke(1);
    event.Invoke(2);
    // Round 1 gives 1, as a listener added during a round waits for the next. Round 2 gives 2,
    // then 200 from the listener added in round 1.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 200}));
}

}  // namespace
