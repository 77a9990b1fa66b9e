/*
 * Drives a live page stack frame by frame through pushes, closes, swipes, scrolling, keyboard
 * mode, loaders and errors, and checks what it reports. The suites are aliases of one fixture, so
 * each test starts with a fresh, hidden and empty stack. A test pushes TestPage copies, lets time
 * pass with Seconds, then reads counts for size events, closed for the closing event and trace for
 * calls the pages received. Size events come at once while slides, fades and deactivation need
 * frames, so checks before and after Seconds test different moments. A raw page pointer dangles
 * once its page is destroyed; engine::Ref turns empty instead.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clans/fragments/FragmentTemplates.h"
#include "clans/fragments/FragmentsController.h"
#include "framework/backpress/BackPressFeature.h"
#include "framework/core/DOZA.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/tween/Tween.h"
#include "platform/ui/InputField.h"
#include "platform/ui/testing/UiDriver.h"
#include "tests/clans/fragments/FragmentsTestSupport.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

using Clans::UI::FragmentsController;
using fragmentstest::TestPage;

// A live page stack from its template on a screen-sized canvas, the back-press feature, pages
// of any kind, and frames of 0.05 s.
class StackTest : public ::testing::Test {
protected:
    StackTest() {
        engine::Screen::SetSize(1080, 1920);
        canvas = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>();
        ui::CreateEventSystem();
        // DOZA is reached through static calls, so its state outlives a single test. Resetting
        // before InternalInit drops whatever an earlier test left, and the destructor resets again
        // for the next one.
        DOZA::Reset();
        DOZA::InternalInit(&config, &root, [this](const GCConfig&, IAppEvents&) {
            std::vector<std::unique_ptr<Feature>> list;
            auto back = std::make_unique<BackPressFeature>();
            // The raw pointer has to be taken before the move: from then on the list, and later
            // the feature storage, owns the feature.
            backPress = back.get();
            list.push_back(std::move(back));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
        backPress->Enable();
        holder = engine::GameObject::Create("Templates");
        // Templates parked under an inactive object are inactive in the hierarchy whatever their
        // own flag says. Their copies come to life when they are placed under the canvas.
        holder->SetActive(false);
        settings.configuration->fragments.profileEdit = fragmentstest::PageTemplate(FragmentKind::PlayerEdit, holder);
        settings.configuration->fragments.invites = fragmentstest::PageTemplate(FragmentKind::Invites, holder);
        FragmentsController* templateStack = Clans::UI::FragmentTemplates::BuildFragmentsController(holder);
        stack = engine::Instantiate(templateStack, canvas->GetGameObject());
        stack->GetGameObject()->SetActive(false);  // as inside a panel: hidden until the first page
        // The stack receives the address of the fixture's settings and null for its other two
        // collaborators, so tests here may use just what works from settings alone.
        stack->Inject(nullptr, &settings, nullptr);
        stack->OnFragmentsCountChanged().AddListener([this](int32_t count) { counts.push_back(count); });
        stack->OnClosed().AddListener([this] { ++closed; });
    }
    // The body runs before the members are destroyed, so DOZA lets go of config and root, whose
    // addresses InternalInit was given, while both still exist.
    ~StackTest() override { DOZA::Reset(); }

    // Builds a new template for each call, has the stack copy it and adds the copy, the two steps
    // a caller with its own template must take. The trace pointer is set on the template, so the
    // copy writes into this fixture's trace. The result is a raw pointer that is valid until the
    // stack destroys the page.
    TestPage* Push(FragmentKind kind) {
        auto* page = dynamic_cast<TestPage*>(stack->CreatePage(fragmentstest::PageTemplate(kind, holder, &trace)));
        stack->AddFragment(page);
        return page;
    }
    // Turns a duration into whole frames. The 0.5 rounds to the nearest frame, because a quotient
    // such as 0.3 / 0.05 can fall just under 6 and the cast alone would then give 5 frames.
    void Seconds(double seconds) { driver.Frames(static_cast<int>(seconds / 0.05 + 0.5)); }
    static float X(TestPage* page) { return page->container->AnchoredPosition().x; }

    // Before the engine: the pages it destroys last still write here.
    std::vector<int> counts;
    std::vector<std::string> trace;
    int closed = 0;
    engine::Engine engine;
    ui::testing::UiDriver driver{engine, 0.05};
    fakes::ManualRoot root;
    GCConfig config;
    BackPressFeature* backPress = nullptr;
    ui::RectTransform* canvas = nullptr;
    engine::GameObject* holder = nullptr;
    Clans::ClanFullSettings settings{std::make_shared<Clans::ClansConfiguration>(), {}, std::nullopt, std::nullopt,
                                     std::nullopt, {}};
    FragmentsController* stack = nullptr;
};

using FragmentsControllerTest = StackTest;

TEST_F(FragmentsControllerTest, APushedKindDestroysTheOlderPageOfItWithoutFocusCalls) {
    engine::LogCapture log;
    // Kept as a Ref since this page is expected to be gone by the time it is checked.
    const engine::Ref<TestPage> first(Push(FragmentKind::Player));
    TestPage* support = Push(FragmentKind::Support);
    TestPage* second = Push(FragmentKind::Player);
    Seconds(0.5);
    EXPECT_EQ(stack->FragmentsCount(), 2);
    EXPECT_EQ(stack->CurrentFragment(), second);
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 2}));  // the replaced page raises nothing of its own
    // Each push takes focus from the page on top at that moment: Player for the second push,
    // Support for the third. The older Player had already lost focus, so its removal adds nothing
    // but the destroy entry.
    EXPECT_EQ(trace, (std::vector<std::string>{"lost Player", "lost Support", "destroy Player"}));
    EXPECT_FALSE(first);
    // The stack has one scroll control, which goes with the current page; a covered page gives it
    // up and reads null.
    EXPECT_EQ(support->ScrollControl(), nullptr);
    EXPECT_EQ(second->ScrollControl(), stack->scrollControl.Get());
    EXPECT_TRUE(log.Contains("Clans: page Player opened (2)"));

    // Pushing the top page's kind replaces the top page; the one below loses focus again.
    TestPage* third = Push(FragmentKind::Player);
    Seconds(0.5);
    EXPECT_EQ(stack->FragmentsCount(), 2);
    EXPECT_EQ(stack->CurrentFragment(), third);
    EXPECT_EQ(trace.back(), "destroy Player");
}

TEST_F(FragmentsControllerTest, PoppingTheLastPageGivesCountZeroAndOneClosedEventAfterTheDelay) {
    Push(FragmentKind::Player);
    Seconds(0.3);
    // The unary plus turns both lambdas into plain function pointers. Without it they would have
    // two different types and the braced list would not compile.
    for (auto close : {+[](FragmentsController& s) { s.BackRequest(); }, +[](FragmentsController& s) { s.CloseCurrent(); }}) {
        // True on the second pass, where the first closing has emptied the stack; the first pass
        // uses the page pushed above.
        if (stack->FragmentsCount() == 0) {
            Push(FragmentKind::Player);
            Seconds(0.3);
        }
        counts.clear();
        closed = 0;
        close(*stack);
        // The count drops to 0 inside the closing call, before any frame runs, while the stack's
        // object stays active until its delayed deactivation.
        EXPECT_EQ(counts, (std::vector<int>{0}));
        EXPECT_TRUE(stack->GetGameObject()->ActiveSelf());
        // Three frames are still too early and two more are enough, which places the deactivation
        // between 0.15 and 0.25 s after the close. The full second that follows would reveal a
        // repeated event.
        Seconds(0.15);
        EXPECT_EQ(closed, 0);
        Seconds(0.1);
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(stack->GetGameObject()->ActiveSelf());
        EXPECT_FALSE(stack->Showed());
        Seconds(1);
        EXPECT_EQ(closed, 1);
    }
}

TEST_F(FragmentsControllerTest, APushDuringThePendingDeactivationKeepsTheStackShown) {
    Push(FragmentKind::Player);
    Seconds(0.3);
    stack->CloseCurrent();
    // Two frames, short of the deactivation, so the push below finds the stack empty but still
    // active and has to cancel what is pending. Otherwise the new page would be hidden along with
    // the stack.
    Seconds(0.1);
    TestPage* page = Push(FragmentKind::Support);
    Seconds(1);
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(stack->Showed());
    EXPECT_TRUE(stack->GetGameObject()->ActiveInHierarchy());
    EXPECT_EQ(stack->CurrentFragment(), page);
    EXPECT_FLOAT_EQ(X(page), 0);
}

TEST_F(FragmentsControllerTest, TheDeviceBackKeyClosesTheTopPageAndTheOneBelowGetsFocus) {
    Push(FragmentKind::Player);
    const engine::Ref<TestPage> top(Push(FragmentKind::Support));
    Seconds(0.3);
    // Drops the "lost Player" entry from the second push, so the comparison below sees just what
    // the back key caused.
    trace.clear();
    backPress->ProcessPress();
    Seconds(0.3);
    EXPECT_EQ(stack->FragmentsCount(), 1);
    EXPECT_EQ(trace, (std::vector<std::string>{"focus Player", "destroy Support"}));
    EXPECT_FALSE(top);
}

TEST_F(FragmentsControllerTest, ClosingALowerPageCallsNoFocusAndLeavesTheTopAlone) {
    TestPage* lower = Push(FragmentKind::Player);
    TestPage* top = Push(FragmentKind::Support);
    Seconds(0.3);
    trace.clear();
    lower->CloseRequest();
    Seconds(0.3);
    // Support was on top before and after, so there is no focus to hand over; "focus Support" here
    // would mean a lower close is handled like a top one.
    EXPECT_EQ(trace, (std::vector<std::string>{"destroy Player"}));
    EXPECT_EQ(stack->CurrentFragment(), top);
    EXPECT_EQ(top->ScrollControl(), stack->scrollControl.Get());
    // The page is destroyed by now. Clearing the pointer keeps later lines from using it.
    lower = nullptr;
    top->CloseRequest();
    top->CloseRequest();  // no longer on the stack: nothing
    Seconds(0.5);
    EXPECT_EQ(closed, 1);
}

TEST_F(FragmentsControllerTest, ShowFragmentOpensOnlyTheProfileEditorAndTheInvites) {
    // Walks the enum by number up to and including InGameFragment, which relies on the values
    // being contiguous from 0. A kind added after InGameFragment would not be covered until the
    // bound moves.
    for (int value = 0; value <= static_cast<int>(FragmentKind::InGameFragment); ++value) {
        const auto kind = static_cast<FragmentKind>(value);
        // Each kind starts from an empty, settled stack. Without this the page opened for one kind
        // would still be counted for the next.
        stack->CloseAll();
        Seconds(0.5);
        stack->ShowFragment(kind);
        const bool opens = kind == FragmentKind::PlayerEdit || kind == FragmentKind::Invites;
        EXPECT_EQ(stack->FragmentsCount(), opens ? 1 : 0) << Clans::UI::FragmentKindName(kind);
        if (opens) {
            EXPECT_EQ(stack->CurrentFragment()->Kind(), kind);
        }
    }
    // Relies on the last pass having opened nothing, so the stack is empty before this call. An
    // unknown key must leave it so, even when parameters come with it.
    stack->ShowCustomFragment("no such key", {{"a", 1}});
    EXPECT_EQ(stack->FragmentsCount(), 0);
}

using FragmentTest = StackTest;

TEST_F(FragmentTest, ASwipeOfExactlyHalfSlidesBackAndMoreCloses) {
    struct Case {
        float delta;
        bool closes;
    };
    // The container is 1080 wide, so half is 540: a drag of 540 returns, 541 closes. A drag of -80
    // leaves the page at 0, since it cannot move left of its resting place.
    for (const Case c : {Case{540, false}, Case{-80, false}, Case{541, true}}) {
        TestPage* page = Push(FragmentKind::Player);
        Seconds(0.3);
        page->OnDrag(c.delta);
        EXPECT_FLOAT_EQ(X(page), std::max(0.0f, c.delta));
        // Held weakly: a page closed against the expectation fails the check, not the binary.
        const engine::Ref<TestPage> held(page);
        page->OnEndDrag(c.delta);
        Seconds(0.3);
        EXPECT_EQ(stack->FragmentsCount(), c.closes ? 0 : 1) << c.delta;
        EXPECT_EQ(static_cast<bool>(held), !c.closes) << c.delta;
        if (!c.closes && held) {
            EXPECT_FLOAT_EQ(X(held.Get()), 0);
        }
        // Clears the page that slid back, so the next case pushes onto an empty stack; after the
        // closing case there is nothing left to clear.
        stack->CloseAll();
        Seconds(0.5);
    }
    TestPage* page = Push(FragmentKind::Player);
    page->OnDrag(5000);
    EXPECT_FLOAT_EQ(X(page), 1080);  // clamped to the container's width
}

TEST_F(FragmentTest, ScrollToTopFromMoreThan200AndASecondClickDuringTheTweenDoesNothing) {
    TestPage* page = Push(FragmentKind::ClanTop);
    // The content is 6000 high in a view of 1600, which leaves 4400 to scroll and puts both tested
    // offsets well inside the range.
    auto view = ui::CreateScrollView("List", page->container.Get(), {1080, 1600}, {1080, 6000});
    page->scroll = view.scroll;
    page->OnPageStart();  // hooks the list (the engine ran the start step before the list existed)
    Seconds(0.3);
    ui::Button* button = stack->scrollControl->Button();
    EXPECT_FALSE(button->Interactable());
    // The limit is strict: at 200 the button stays off, at 201 it turns on. The content is moved
    // directly, so OnScroll is called by hand to make the page look at the new offset.
    for (float y : {200.0f, 201.0f}) {
        view.scroll->Content()->SetAnchoredPosition({0, y});
        page->OnScroll();
        EXPECT_EQ(page->CanScrollToTop(), y > 200) << y;
        EXPECT_EQ(button->Interactable(), y > 200) << y;
    }
    button->onClick.Invoke();
    EXPECT_FALSE(view.scroll->Enabled());
    EXPECT_FALSE(button->Interactable());
    // The click above has started the scroll tween. An equal count after the second request shows
    // that no other tween was started to compete for the content.
    const size_t tweens = tween::ActiveCount();
    page->ScrollToTopRequest();
    EXPECT_EQ(tween::ActiveCount(), tweens);
    Seconds(0.3);
    EXPECT_TRUE(view.scroll->Enabled());
    // A normalized vertical position of 1 is the top of the list, 0 the bottom.
    EXPECT_NEAR(view.scroll->NormalizedPosition().y, 1.0f, 1e-4);
}

TEST(ScrollButtonControl, AClickWithoutCallbackDoesNothing) {
    engine::Engine engine;
    // CreateRect accepts either a rect or a game object as parent, so a bare nullptr would not say
    // which overload is meant; the cast picks one.
    auto* rect = ui::CreateRect("Top", static_cast<engine::GameObject*>(nullptr));
    ui::AddButton(rect);
    auto* control = rect->GetGameObject()->AddComponent<Clans::UI::ScrollButtonControl>();
    // Without a callback the click has to pass quietly, and the final count of 1 shows that it is
    // not kept and replayed once a callback is set.
    control->Button()->onClick.Invoke();
    int clicks = 0;
    control->SetClickCallback([&] { ++clicks; });
    control->Button()->onClick.Invoke();
    EXPECT_EQ(clicks, 1);
}

using FragmentControlsTest = StackTest;

TEST_F(FragmentControlsTest, TheButtonRuleByCountAndInKeyboardMode) {
    Clans::UI::FragmentControls& controls = *stack->controls;
    struct Case {
        int count;
        bool keyboard;
        bool close, back, closeKeyboard;
    };
    // With no page both buttons are off, one page enables back alone, and two enable close as
    // well. Keyboard mode turns both off whatever the count and shows its own button instead. The
    // same controls go through the rows in order, so each row also tests the change from the one
    // before.
    for (const Case c : {Case{0, false, false, false, false}, Case{1, false, false, true, false},
                         Case{2, false, true, true, false}, Case{2, true, false, false, true}}) {
        controls.FragmentsCountUpdate(c.count);
        if (c.keyboard) controls.SetKeyboardMode();
        else controls.SetDefaultMode();
        EXPECT_EQ(controls.closeButton->Interactable(), c.close) << c.count << c.keyboard;
        EXPECT_EQ(controls.backButton->Interactable(), c.back) << c.count << c.keyboard;
        EXPECT_EQ(controls.closeKeyboardButton->ActiveSelf(), c.closeKeyboard) << c.count << c.keyboard;
    }
}

TEST_F(FragmentControlsTest, TheKeyboardSwitchesTheModeWhileItIsUpAndTheCountRuleReturns) {
    // Keyboard support is a static setting shared by the whole process, so the test switches it
    // off again at the end.
    ui::OnScreenKeyboard::SetSupported(true);
    Push(FragmentKind::Player);
    Push(FragmentKind::Support);
    Seconds(0.3);
    Clans::UI::FragmentControls& controls = *stack->controls;
    EXPECT_TRUE(controls.closeButton->Interactable());
    auto keyboard = ui::OnScreenKeyboard::Open("", false);
    Seconds(0.1);
    EXPECT_FALSE(controls.DefaultMode());
    EXPECT_FALSE(controls.backButton->Interactable());
    EXPECT_TRUE(controls.closeKeyboardButton->ActiveSelf());
    // The page count did not change while the keyboard was up, so leaving keyboard mode must bring
    // back the two-page rule from the count held until then.
    keyboard->PressDone();
    Seconds(0.1);
    EXPECT_TRUE(controls.DefaultMode());
    EXPECT_TRUE(controls.closeButton->Interactable());
    EXPECT_FALSE(controls.closeKeyboardButton->ActiveSelf());
    ui::OnScreenKeyboard::SetSupported(false);
}

using FragmentLoaderControllerTest = StackTest;

TEST_F(FragmentLoaderControllerTest, ALoaderOfTwoRequestersStaysUntilBothWithdraw) {
    TestPage* page = Push(FragmentKind::Player);
    Seconds(0.3);
    const engine::Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    page->ShowLoader("first", red, red);
    Clans::UI::FragmentLoaderController* loader = page->Loader();
    ASSERT_NE(loader, nullptr);
    // A requester is told apart by its address alone; the value of this int is never used, nor is
    // that of stranger below.
    int other = 0;
    loader->ShowRequest(&other, "second", blue, blue);
    loader->ShowRequest(&other, "again", blue, blue);
    EXPECT_EQ(loader->titleText->GetText(), "second");  // a new requester's text is shown
    page->ShowLoader("ignored", blue, blue);            // a known requester changes nothing
    EXPECT_EQ(loader->titleText->GetText(), "second");
    int stranger = 0;
    // Withdrawing for an address that never asked must not take away someone else's request. After
    // the page withdraws too, other still holds the loader.
    loader->HideRequest(&stranger);
    page->HideLoader();
    Seconds(0.5);
    EXPECT_TRUE(loader->GetGameObject()->ActiveSelf());
    // One withdrawal is enough although other asked twice: requests are held per requester, not
    // counted.
    loader->HideRequest(&other);
    Seconds(0.1);
    EXPECT_TRUE(loader->GetGameObject()->ActiveSelf());  // fading out
    Seconds(0.2);
    EXPECT_FALSE(loader->GetGameObject()->ActiveSelf());
}

using FragmentErrorControllerTest = StackTest;

TEST_F(FragmentErrorControllerTest, KeepsTheFirstPendingRepeatAndStaysWhenTheRepeatFailsAgain) {
    TestPage* page = Push(FragmentKind::Player);
    Seconds(0.3);
    std::vector<std::string> runs;
    // The first repeat fails again at once and shows the error with a new repeat.
    page->ShowError([&] {
        // Runs inside the click handler. The pending repeat must be cleared before it is called,
        // or the ShowError below would be dropped as a second request.
        runs.push_back("first");
        page->ShowError([&] { runs.push_back("again"); });
    });
    Clans::UI::FragmentErrorController* error = page->Error();
    ASSERT_NE(error, nullptr);
    // While a repeat is pending, later errors change neither the callback nor the texts, so the
    // default title survives this call and the one with a null callback.
    page->ShowError([&] { runs.push_back("dropped"); }, "OTHER_T", "OTHER_D");
    error->Show(nullptr, "X", "Y");
    EXPECT_EQ(error->titleText->GetText(), "CLANS_ERROR_COMMON_TITLE");
    Seconds(0.3);
    error->repeatButton->onClick.Invoke();
    Seconds(0.5);
    EXPECT_EQ(runs, (std::vector<std::string>{"first"}));
    EXPECT_TRUE(error->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(error->Pending());
    // A fade-out started by the click must not win over the error shown again during it; full
    // opacity half a second later proves that.
    EXPECT_FLOAT_EQ(error->GetComponent<ui::CanvasGroup>()->alpha, 1);
    // Takes the pending repeat and runs "again", which shows no new error, so this time the panel
    // closes.
    error->OnRepeatButtonClick();
    error->OnRepeatButtonClick();  // nothing pending: nothing
    Seconds(0.5);
    EXPECT_EQ(runs, (std::vector<std::string>{"first", "again"}));
    EXPECT_FALSE(error->GetGameObject()->ActiveSelf());
}

}  // namespace
