/*
 * Plays the two loader button animators against simulated time and checks alphas, callbacks and
 * the spinner's rotation at chosen frames. LoaderButton builds an inactive button, connects the
 * animator's fields and then activates it. The fixture ticks the engine in steps of 0.05 s, so
 * durations turn into frame counts, e.g. 0.6 s is 12 frames. Tests of the stopping phase first use
 * StartAndWait to reach the point where the spinner is fully shown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "foundation/ui/ButtonLoaderAnimator.h"
#include "platform/engine/Engine.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiFactory.h"

namespace {

using Korvel::UI::ButtonLoaderAnimator;
using Korvel::UI::OnStoppedBehaviour;
using Korvel::UI::StateButtonLoaderAnimator;

// A loader button: background image + button, content group, spinner, marks.
template <class Animator>
struct LoaderButton {
    ui::Button* button;
    ui::CanvasGroup* content;
    ui::Image* spinner;
    ui::Image* success;
    // Stays null without a fail mark; the state animator has to cope with that.
    ui::Image* fail = nullptr;
    Animator* animator;

    LoaderButton(ui::RectTransform* parent, bool withFail) {
        ui::RectTransform* rt = ui::CreateRect("button", parent, {300, 100});
        engine::GameObject* go = rt->GetGameObject();
        go->SetActive(false);  // wired like a template, created when activated
        button = ui::AddButton(rt);
        content = ui::CreateRect("content", rt)->GetGameObject()->AddComponent<ui::CanvasGroup>();
        spinner = ui::AddImage(ui::CreateRect("spinner", rt));
        success = ui::AddImage(ui::CreateRect("success", rt));
        if (withFail) fail = ui::AddImage(ui::CreateRect("fail", rt));
        animator = go->AddComponent<Animator>();
        animator->content = content;
        animator->button = button;
        animator->loadingIndicator = spinner;
        // The two animators name their marks differently and the first has no fail mark. The
        // branch that does not apply is discarded at compile time, so its missing members do no
        // harm.
        if constexpr (std::is_same_v<Animator, ButtonLoaderAnimator>) {
            animator->loadedIndicator = success;
        } else {
            animator->successIndicator = success;
            animator->failIndicator = fail;
        }
        // Has to come last: the animator resets its alphas when it is created and needs its fields
        // set by then.
        go->SetActive(true);
    }
};

class LoaderButtonTest : public ::testing::Test {
protected:
    LoaderButtonTest() { root = ui::CreateCanvas("Canvas", {1080, 1920})->GetComponent<ui::RectTransform>(); }
    // Frames of 0.05 s; returns the number run.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Tick(0.05);
    }
    template <class A>
    void StartAndWait(A* animator) {
        bool shown = false;
        animator->StartLoadingAnimation([&] { shown = true; });
        Run(27);  // 0.6 + 0.15 + 0.6 s
        // A failed assertion leaves this helper but not the calling test, which goes on.
        ASSERT_TRUE(shown);
    }
    engine::Engine engine;
    ui::RectTransform* root = nullptr;
};

TEST_F(LoaderButtonTest, StartFadesContentOutAndShowsTheSpinner) {
    LoaderButton<ButtonLoaderAnimator> b(root, false);
    EXPECT_EQ(b.spinner->Alpha(), 0.0f);  // reset when created
    int shown = 0;
    b.animator->StartLoadingAnimation([&] { ++shown; });
    b.animator->StartLoadingAnimation([&] { ++shown; });  // ignored while started
    Run(12);
    EXPECT_EQ(b.content->alpha, 0.0f);
    EXPECT_EQ(b.spinner->Alpha(), 0.0f);
    // 26 frames make 1.3 s, one frame short of the 1.35 s at which the spinner is fully visible
    // and the callback is due.
    Run(14);
    EXPECT_EQ(shown, 0);
    Run(1);
    // Exactly one call: the callback of the ignored second start is dropped, not queued.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(b.spinner->Alpha(), 1.0f);
    EXPECT_TRUE(b.animator->LoadingStarted());
}

TEST_F(LoaderButtonTest, SuccessShowsTheMarkAfterThePauseAndStopsAt0_9) {
    LoaderButton<ButtonLoaderAnimator> b(root, false);
    StartAndWait(b.animator);
    int stopped = 0;
    // Seconds from here: the pause ends at 0.2, the mark fades in from 0.5 and the stop is
    // complete at 0.2 + 0.9 = 1.1, which is frame 22 (10 + 1 + 10 + 1).
    b.animator->StopLoadingAnimation(0.2f, true, false, [&] { ++stopped; });
    // Adds 10 so that a callback from the ignored call would stand out in the count.
    b.animator->StopLoadingAnimation(0.0f, false, false, [&] { stopped += 10; });  // ignored: stopping
    Run(10);  // 0.5 s: the mark starts its fade now
    EXPECT_EQ(b.success->Alpha(), 0.0f);
    Run(1);
    EXPECT_GT(b.success->Alpha(), 0.0f);
    Run(10);  // 1.05 s
    EXPECT_EQ(stopped, 0);
    Run(1);  // 1.1 s = pause + 0.9
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(b.animator->LoadingStarted());
    EXPECT_EQ(b.success->Alpha(), 1.0f);
    EXPECT_EQ(b.content->alpha, 0.0f);  // the mark replaces the content
    EXPECT_EQ(b.button->TargetGraphic()->Alpha(), 1.0f);
    Run(20);
    EXPECT_EQ(stopped, 1);
}

TEST_F(LoaderButtonTest, FailureBringsTheContentBackAndStopsBeforeItsFadeEnds) {
    LoaderButton<ButtonLoaderAnimator> b(root, false);
    StartAndWait(b.animator);
    bool stopped = false;
    // The hide flag is true, yet after a failure the content still comes back.
    b.animator->StopLoadingAnimation(0.2f, false, true, [&] { stopped = true; });
    Run(16);  // 0.8 s = pause + 0.6: the content fade starts
    EXPECT_EQ(b.content->alpha, 0.0f);
    Run(2);
    EXPECT_FALSE(stopped);
    // Frame 19 is 0.95 s = 0.2 + 0.6 + 0.15. The content's fade is still under way then, so its
    // alpha lies between 0 and 1.
    Run(1);  // + 0.15 s
    EXPECT_TRUE(stopped);
    EXPECT_GT(b.content->alpha, 0.0f);
    EXPECT_LT(b.content->alpha, 1.0f);
    Run(5);
    EXPECT_EQ(b.content->alpha, 1.0f);
    EXPECT_EQ(b.success->Alpha(), 0.0f);
}

TEST_F(LoaderButtonTest, HideOnSuccessFadesTheButtonOut) {
    LoaderButton<ButtonLoaderAnimator> b(root, false);
    StartAndWait(b.animator);
    bool stopped = false;
    b.animator->StopLoadingAnimation(0, true, true, [&] { stopped = true; });
    // 18 frames are 0.9 s, when a successful stop without hiding would be complete; fading the
    // button out takes longer.
    Run(18);
    EXPECT_FALSE(stopped);
    Run(7);
    EXPECT_TRUE(stopped);
    EXPECT_EQ(b.button->TargetGraphic()->Alpha(), 0.0f);
    EXPECT_EQ(b.success->Alpha(), 0.0f);
}

TEST_F(LoaderButtonTest, SpinnerKeepsOneLoopAcrossStartStopStart) {
    LoaderButton<ButtonLoaderAnimator> b(root, false);
    StartAndWait(b.animator);
    // A failure without a pause is over after 0.6 + 0.15 = 0.75 s, so 20 frames are enough. An
    // empty callback is allowed.
    b.animator->StopLoadingAnimation(0, false, false, {});
    Run(20);
    ASSERT_FALSE(b.animator->LoadingStarted());
    b.animator->StartLoadingAnimation({});
    Run(20);
    EXPECT_TRUE(b.animator->SpinnerLoopRunning());
    // Quarter turns of 0.15 s (3 frames): every third frame the angle is a whole quarter, one
    // quarter further than before; a second loop would break the rhythm.
    engine::GameObject* spinner = b.spinner->GetGameObject();
    auto quarter = [&] {
        // The first fmod keeps the sign, so adding 360 and taking the remainder again brings the
        // angle into the range from 0 to below 360: -90 becomes 270.
        const float z = std::fmod(std::fmod(spinner->LocalRotationZ(), 360.0f) + 360.0f, 360.0f);
        return z;
    };
    int frames = 0;
    // The spinner may be in the middle of a turn here, so this runs on to the end of it, which is
    // at most three frames away.
    while (std::fmod(quarter(), 90.0f) != 0.0f && frames < 3) {
        Run(1);
        ++frames;
    }
    float previous = quarter();
    for (int step = 0; step < 8; ++step) {
        Run(3);
        const float now = quarter();
        EXPECT_EQ(std::fmod(now, 90.0f), 0.0f);
        // The angle falls by 90 with each turn. Adding 360 covers the step through zero, e.g. from
        // 0 to 270: 0 - 270 + 360 = 90.
        EXPECT_EQ(std::fmod(previous - now + 360.0f, 360.0f), 90.0f);
        previous = now;
    }
}

TEST_F(LoaderButtonTest, EachQuarterTurnEasesByTheAngleItStartsFrom) {
    LoaderButton<ButtonLoaderAnimator> b(root, false);
    StartAndWait(b.animator);
    engine::GameObject* spinner = b.spinner->GetGameObject();
    auto angle = [&] { return std::fmod(std::fmod(spinner->LocalRotationZ(), 360.0f) + 360.0f, 360.0f); };
    for (int frames = 0; std::fmod(angle(), 90.0f) != 0.0f && frames < 3; ++frames) Run(1);
    // Share of the quarter turned after a third of its 0.15 s: ease-in from 0, ease-out from 90,
    // linear from 180 and 270.
    std::map<int, float> share;
    for (int step = 0; step < 4; ++step) {
        const float start = angle();
        // One frame of three is t = 1/3: ease-in gives t * t = 1/9, ease-out 1 - (2/3) * (2/3) =
        // 5/9 and linear 1/3.
        Run(1);
        share[static_cast<int>(start)] = std::fmod(start - angle() + 360.0f, 360.0f) / 90.0f;
        // The other two frames finish the turn, so the next start is a whole quarter again and its
        // cast to int is an exact key.
        Run(2);
    }
    const std::map<int, float> expected = {{0, 1.0f / 9}, {90, 5.0f / 9}, {180, 1.0f / 3}, {270, 1.0f / 3}};
    ASSERT_EQ(share.size(), expected.size());
    // A start angle that did not come up would read as 0 here and fail the comparison.
    for (const auto& [start, part] : expected) EXPECT_NEAR(share[start], part, 1e-3f) << start;
}

TEST_F(LoaderButtonTest, DisablingReturnsToIdleWithoutCallbacks) {
    LoaderButton<ButtonLoaderAnimator> b(root, false);
    bool shown = false;
    b.animator->StartLoadingAnimation([&] { shown = true; });
    // 0.75 s in, the content has faded out and the spinner is just due to fade in.
    Run(15);
    b.animator->SetEnabled(false);
    // Checked without a frame in between: disabling itself resets the state and the alphas.
    EXPECT_FALSE(b.animator->LoadingStarted());
    EXPECT_EQ(b.content->alpha, 1.0f);
    EXPECT_EQ(b.spinner->Alpha(), 0.0f);
    // Longer than the rest of the start animation, so a tween left running would show the spinner
    // or call back.
    Run(40);
    EXPECT_FALSE(shown);
    EXPECT_EQ(b.spinner->Alpha(), 0.0f);
}

TEST_F(LoaderButtonTest, StateLoaderBehaviours) {
    struct Case {
        bool success;
        bool withFail;
        OnStoppedBehaviour behaviour;
        float content, button, mark;  // alphas after the stop
    };
    const Case cases[] = {
        {true, false, OnStoppedBehaviour::ShowIndicator, 0, 1, 1},
        {true, false, OnStoppedBehaviour::Hide, 0, 0, 0},
        {true, false, OnStoppedBehaviour::Reset, 1, 1, 0},
        {false, true, OnStoppedBehaviour::ShowIndicator, 0, 1, 1},
        // No fail mark: back to the content whatever the behaviour.
        {false, false, OnStoppedBehaviour::Hide, 1, 1, 0},
    };
    for (const Case& c : cases) {
        LoaderButton<StateButtonLoaderAnimator> b(root, c.withFail);
        StartAndWait(b.animator);
        EXPECT_TRUE(b.animator->RotationStarted());
        int stopped = 0;
        b.animator->StopLoadingAnimation(0.1f, c.success, c.behaviour, [&] { ++stopped; });
        // 2 s, enough for the pause and the fades of each behaviour in the table.
        Run(40);
        // Null in the last case, where a failure has no mark to show.
        ui::Image* mark = c.success ? b.success : b.fail;
        EXPECT_EQ(stopped, 1);
        EXPECT_FALSE(b.animator->LoadingStarted());
        EXPECT_EQ(b.content->alpha, c.content) << static_cast<int>(c.behaviour) << c.success;
        EXPECT_EQ(b.button->TargetGraphic()->Alpha(), c.button) << static_cast<int>(c.behaviour) << c.success;
        if (mark) {
            EXPECT_EQ(mark->Alpha(), c.mark) << static_cast<int>(c.behaviour) << c.success;
        }
        // Removed at once, so that no button of this case is still there during the next.
        engine::DestroyImmediate(b.button->GetGameObject());
    }
}

TEST_F(LoaderButtonTest, DestroyedLoaderNeverCallsBack) {
    LoaderButton<StateButtonLoaderAnimator> b(root, true);
    bool started = false;
    b.animator->StartLoadingAnimation([&] { started = true; });
    // 0.25 s is in the middle of the content's 0.6 s fade, so a tween is running when the button
    // is destroyed.
    Run(5);
    engine::Destroy(b.button->GetGameObject());
    Run(40);
    EXPECT_FALSE(started);
    // Tweens must end with their object; one left over would go on writing to destroyed
    // components.
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

}  // namespace
