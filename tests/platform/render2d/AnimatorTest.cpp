/*
 * Plays animation clips on engine ticks of chosen length and checks in which frame their events
 * fire and which state the animator is in. A clip event sends a message to a component on the same
 * object, which notes the message and the frame number in the test's trace vector. Comparing whole
 * traces checks order, timing and the absence of repeats together. Ticks are counted from 1, so
 * adding or removing a tick shifts the frame numbers expected after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/render2d/Animator.h"

namespace {

using render2d::AnimationClip;
using render2d::Animator;
using render2d::AnimatorTransition;

// Receives the clips' messages and writes "<message>@<frame>".
struct Steps : engine::Component {
    // Not owned. It has to be set before the first event fires, since Mid and End use it
    // unchecked; MakeAnimator does that.
    std::vector<std::string>* trace = nullptr;
    Steps() {
        // Ties the names that clips pass to At() to these methods.
        RegisterMessage("Mid", &Steps::Mid);
        RegisterMessage("End", &Steps::End);
    }
    void Mid() { trace->push_back("Mid@" + std::to_string(engine::Time::FrameCount())); }
    void End() { trace->push_back("End@" + std::to_string(engine::Time::FrameCount())); }
};

struct Rig {
    Animator* animator;
    std::vector<std::string> trace;
};

// Callers create an engine first. The receiver and the animator go on the same object, so that the
// clips' messages reach the trace.
Animator* MakeAnimator(std::vector<std::string>& trace, std::string name = "anim") {
    auto* object = engine::GameObject::Create(std::move(name));
    object->AddComponent<Steps>()->trace = &trace;
    return object->AddComponent<Animator>();
}

class AnimatorTest : public ::testing::TestWithParam<int> {
protected:
    engine::Engine engine_;
};

TEST_P(AnimatorTest, ClipEventsFireOnceEachInTheFrameReachingThem) {
    const int fps = GetParam();
    std::vector<std::string> trace;
    auto* animator = MakeAnimator(trace);
    animator->AddState(AnimationClip("Show", 0.5f)).At(0.2f, "Mid").At(0.5f, "End");
    for (int i = 0; i < fps; ++i) engine_.Tick(1.0 / fps);  // a second: twice the clip
    // The frame in which an event falls due, rounded up. At 30 fps 0.2 s is frame 6, at 144 fps it
    // is 28.8 and so frame 29. Taking off 1e-9 keeps a product that lands a hair above a whole
    // number from being pushed one frame further.
    const int mid = static_cast<int>(std::ceil(0.2 * fps - 1e-9));
    const int end = static_cast<int>(std::ceil(0.5 * fps - 1e-9));
    EXPECT_EQ(trace, (std::vector<std::string>{"Mid@" + std::to_string(mid), "End@" + std::to_string(end)}));
    EXPECT_TRUE(animator->IsInState("Show"));
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.5f);  // held at its end
}

// At 30 fps both events land exactly on a frame, while at 144 fps the first one falls between two.
INSTANTIATE_TEST_SUITE_P(Animator, AnimatorTest, ::testing::Values(30, 144));

TEST(Animator, SpeedZeroHoldsAndTheClipFollowsScaledTime) {
    engine::Engine engine;
    std::vector<std::string> trace;
    auto* animator = MakeAnimator(trace);
    animator->AddState(AnimationClip("Show", 0.5f)).At(0.2f, "Mid").At(0.5f, "End");
    engine.Tick(0.1);
    // The clip stands at 0.1 s after frame 1 and must still be there after twenty held frames,
    // which makes the next tick frame 22.
    animator->speed = 0.0f;
    for (int i = 0; i < 20; ++i) engine.Tick(0.1);
    EXPECT_TRUE(trace.empty());
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.1f);
    animator->speed = 2.0f;
    // The two factors cancel out: 0.1 s times scale 0.5 times speed 2 is 0.1 s.
    engine::Time::SetTimeScale(0.5);  // 0.1 s frames advance the clip by 0.1 s
    engine.Tick(0.1);                 // frame 22: 0.2
    EXPECT_EQ(trace, (std::vector<std::string>{"Mid@22"}));
    engine.Tick(0.3);                 // frame 23: 0.5
    EXPECT_EQ(trace, (std::vector<std::string>{"Mid@22", "End@23"}));
}

TEST(Animator, LoopingClipsFireTheirEventsOnEveryPass) {
    engine::Engine engine;
    std::vector<std::string> trace;
    auto* animator = MakeAnimator(trace);
    animator->AddState(AnimationClip("Spin", 0.5f, true)).At(0.0f, "Mid").At(0.5f, "End");
    // The first step includes its own start, so an event at 0.0 fires.
    engine.Tick(0.25);  // 1: the start
    engine.Tick(0.25);  // 2: the end of the first pass
    // The clip goes from 0.5 s to 1.5 s in total, and the events of both passes fire in playing
    // order. The start event of the second pass waits for this frame, although the first pass
    // ended exactly on the one before.
    engine.Tick(1.0);   // 3: two passes in one long frame
    EXPECT_EQ(trace, (std::vector<std::string>{"Mid@1", "End@2", "Mid@3", "End@3", "Mid@3", "End@3"}));
    // Whole passes are counted and not wrapped: 1.5 s of a 0.5 s clip is 3.
    EXPECT_FLOAT_EQ(animator->NormalizedTime(), 3.0f);
}

TEST(Animator, TriggersAndBoolsLeadFromTheCurrentStateToAClip) {
    engine::Engine engine;
    std::vector<std::string> trace;
    auto* animator = MakeAnimator(trace);
    animator->AddState(AnimationClip("Idle", 1.0f, true));
    animator->AddState(AnimationClip("ShowLabel", 0.2f)).At(0.2f, "End");
    animator->AddState(AnimationClip("Ready", 1.0f, true));
    // The fields are the state to leave, the state to enter, the trigger, the bool conditions, and
    // whether to wait for the clip's end. An empty first name, as in the transition to Ready,
    // matches whatever state is current.
    animator->AddTransition({"Idle", "ShowLabel", "ShowLabel", {}, false});
    animator->AddTransition({"ShowLabel", "Idle", "", {}, true});  // back when the clip ends
    animator->AddTransition({"", "Ready", "", {{"isActive", true}}, false});
    animator->AddTransition({"Ready", "Idle", "", {{"isActive", false}}, false});

    engine.Tick(0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");  // the first state is the default
    animator->SetTrigger("ShowLabel");
    // The transition is taken before the frame's time is spent, so ShowLabel already plays 0.1 s
    // here and reaches its event at 0.2 s in frame 3.
    engine.Tick(0.1);
    EXPECT_EQ(animator->CurrentState(), "ShowLabel");
    EXPECT_FALSE(animator->IsTriggerSet("ShowLabel"));  // consumed
    engine.Tick(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"End@3"}));
    engine.Tick(0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");

    animator->SetBool("isActive", true);
    engine.Tick(0.1);
    EXPECT_EQ(animator->CurrentState(), "Ready");
    animator->SetTrigger("ShowLabel");  // no way from Ready: it stays set
    engine.Tick(0.1);
    EXPECT_EQ(animator->CurrentState(), "Ready");
    EXPECT_TRUE(animator->IsTriggerSet("ShowLabel"));
    animator->SetBool("isActive", false);
    engine.Tick(0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    // The trigger was left over from Ready. Without the reset the next tick would use it to go
    // from Idle to ShowLabel.
    animator->ResetTrigger("ShowLabel");
    engine.Tick(0.1);
    EXPECT_EQ(animator->CurrentState(), "Idle");
}

TEST(Animator, PlayEntersAStateAtANormalizedTime) {
    engine::Engine engine;
    std::vector<std::string> trace;
    auto* animator = MakeAnimator(trace);
    animator->AddState(AnimationClip("Idle", 1.0f, true));
    animator->AddState(AnimationClip("Show", 0.5f)).At(0.0f, "Mid").At(0.5f, "End");
    animator->Play("Show", -1, 0.0f);
    engine.Tick(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"Mid@1"}));
    animator->Play("Show");  // already playing: goes on
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.1f);
    // 0.8 of a 0.5 s clip is 0.4 s. Events before that point are jumped over, so "Mid" does not
    // fire again.
    animator->Play("Show", -1, 0.8f);
    EXPECT_FLOAT_EQ(animator->StateTime(), 0.4f);
    engine.Tick(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"Mid@1", "End@2"}));
    animator->Play("Show", -1, 0.0f);  // restarts: its events again
    engine.Tick(0.5);
    EXPECT_EQ(trace, (std::vector<std::string>{"Mid@1", "End@2", "Mid@3", "End@3"}));

    engine::LogCapture log;
    animator->Play("Missing");
    // The state exists but the layer does not, and that alone is enough to leave the current state
    // as it is.
    animator->Play("Idle", 2);
    EXPECT_TRUE(animator->IsInState("Show"));
    EXPECT_TRUE(log.Contains("state 'Missing' could not be found"));
    EXPECT_TRUE(log.Contains("no layer 2"));
}

TEST(Animator, AnEventThatEntersAnotherStateEndsTheOldClipsStep) {
    engine::Engine engine;
    std::vector<std::string> trace;
    auto* animator = MakeAnimator(trace);
    // The callback switches state in the middle of First's step. The rest of that 0.5 s frame is
    // dropped and not handed to Second, whose event at 0.0 therefore waits for frame 2.
    animator->AddState(AnimationClip("First", 1.0f)).Call(0.1f, [](Animator& a) { a.Play("Second", -1, 0.0f); }).At(0.2f, "End");
    animator->AddState(AnimationClip("Second", 1.0f)).At(0.0f, "Mid");
    engine.Tick(0.5);  // First's 0.2 event is not reached: its step ended at 0.1
    EXPECT_TRUE(trace.empty());
    EXPECT_TRUE(animator->IsInState("Second"));
    engine.Tick(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"Mid@2"}));
}

TEST(Animator, ATemplateCopyCarriesTheClipTableAndActsOnItself) {
    engine::Engine engine;
    std::vector<std::string> trace;
    auto* tmpl = MakeAnimator(trace, "label");
    tmpl->GetGameObject()->SetActive(false);
    // The callback works on the animator passed to it. Had it captured tmpl, the copied clip table
    // would act on the template.
    tmpl->AddState(AnimationClip("Show", 0.2f)).Call(0.2f, [&trace](Animator& a) {
        trace.push_back("called on " + a.GetGameObject()->Name());
    });
    tmpl->speed = 2.0f;
    engine.Tick(0.1);  // the inactive template does not play
    auto* copy = engine::Instantiate(tmpl);
    EXPECT_EQ(copy->speed, 2.0f);
    EXPECT_TRUE(copy->HasState("Show"));
    // At the copied speed of 2 one 0.1 s frame covers the whole 0.2 s clip.
    engine.Tick(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"called on label(Clone)"}));
    // The template never entered a state, not even its default one.
    EXPECT_EQ(tmpl->CurrentState(), "");
}

}  // namespace
