/*
 * Drives tweens, delayed calls and sequences frame by frame, and checks values, callbacks and the
 * active count at known times. The fixture owns the engine, and tweens advance when Frames ticks
 * it: at the default 0.05 s a frame, a 0.1 s tween takes two frames. Expected numbers follow from
 * that step, so changing the default means working them out again. Some tests run on past the end
 * to catch late or repeated callbacks.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/UiFactory.h"

namespace {

using engine::Vector2;

class TweenTest : public ::testing::Test {
protected:
    engine::Engine engine;
    void Frames(int n, double dt = 0.05) {
        for (int i = 0; i < n; ++i) engine.Tick(dt);
    }
    // The cast picks the overload that takes a GameObject parent; the null parent makes a
    // rectangle that stands on its own.
    ui::RectTransform* Rect(const std::string& name = "r") {
        return ui::CreateRect(name, static_cast<engine::GameObject*>(nullptr));
    }
};

TEST_F(TweenTest, QuadOutMoveLandsExactlyAtItsEndAndNotBefore) {
    auto* r = Rect();
    r->SetAnchoredPosition({0, 0});
    bool done = false;
    tween::MoveAnchored(r, {100, -40}, 0.2f).SetEase(tween::Ease::OutQuad).OnComplete([&] { done = true; });
    Frames(3);
    // 0.15 s of 0.2 s: out-quad progress 0.9375.
    EXPECT_NEAR(r->AnchoredPosition().x, 93.75f, 1e-3f);
    EXPECT_FALSE(done);
    // The fourth frame reaches 0.2 s. The end value is compared exactly, so the last step has to
    // set the target itself and not a rounded interpolation.
    Frames(1);
    EXPECT_EQ(r->AnchoredPosition(), (Vector2{100, -40}));
    EXPECT_TRUE(done);
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, EndTimeHoldsAtSixtyFramesPerSecondAndForTweensStartedInAFrame) {
    auto* r = Rect();
    tween::MoveAnchoredX(r, 10, 0.2f);
    // Eleven frames make 0.183 s, short of the end; the twelfth makes 0.2 s. The float 0.2f lies
    // slightly above 0.2, so the tween must still finish on that frame despite the rounding.
    Frames(11, 1.0 / 60);
    EXPECT_LT(r->AnchoredPosition().x, 10.0f);
    Frames(1, 1.0 / 60);
    EXPECT_EQ(r->AnchoredPosition().x, 10.0f);

    // Started from a component's Update: it counts from that frame, so it is not advanced by
    // the frame it was started in.
    struct Starter : engine::Component {
        ui::RectTransform* target = nullptr;
        bool started = false;
        void Update() override {
            if (started) return;
            started = true;
            tween::MoveAnchoredY(target, 10, 0.1f);
        }
    };
    r->GetGameObject()->AddComponent<Starter>()->target = r;
    // This frame runs Update, which starts the tween, and y stays 0. The next frame is 0.05 s of
    // 0.1 s, so y is 5, and the third brings it to 10.
    Frames(1);
    EXPECT_EQ(r->AnchoredPosition().y, 0.0f);
    Frames(1);
    EXPECT_NEAR(r->AnchoredPosition().y, 5.0f, 1e-4f);
    Frames(1);
    EXPECT_EQ(r->AnchoredPosition().y, 10.0f);
}

TEST_F(TweenTest, StoppedSequenceRunsNothingFurther) {
    auto* r = Rect();
    std::vector<std::string> log;
    auto seq = tween::NewSequence();
    seq.AppendInterval(0.1f)
        .AppendCallback([&] { log.push_back("first"); })
        .Append(tween::MoveAnchoredX(r, 50, 0.2f).OnComplete([&] { log.push_back("moved"); }))
        .AppendCallback([&] { log.push_back("last"); })
        .OnComplete([&] { log.push_back("complete"); });
    Frames(3);  // 0.15 s: past the first callback, inside the move
    ASSERT_EQ(log, std::vector<std::string>{"first"});
    // The move has been under way for 0.05 s here. Stopping must freeze x where it is and drop the
    // move's own callback as well as the later steps and the sequence's completion; ten more
    // frames would cover what was left.
    seq.Stop();
    const float x = r->AnchoredPosition().x;
    Frames(10);
    EXPECT_EQ(log, std::vector<std::string>{"first"});
    EXPECT_EQ(r->AnchoredPosition().x, x);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, SequenceRunsStepsInOrderOnTime) {
    auto* r = Rect();
    std::vector<std::pair<std::string, int>> log;
    int frame = 0;
    tween::NewSequence()
        .AppendInterval(0.1f)
        .AppendCallback([&] { log.push_back({"a", frame}); })
        .Append(tween::MoveAnchoredY(r, 10, 0.1f).OnComplete([&] { log.push_back({"moved", frame}); }))
        .AppendCallback([&] { log.push_back({"b", frame}); })
        .OnComplete([&] { log.push_back({"done", frame}); });
    // The callbacks capture the loop counter by reference, so each entry records the frame it ran
    // in. The interval ends at 0.1 s (frame 2) and the move at 0.2 s (frame 4), where the
    // remaining callbacks follow at once in order. Frames 5 and 6 would show anything that ran
    // twice.
    for (frame = 1; frame <= 6; ++frame) engine.Tick(0.05);
    const std::vector<std::pair<std::string, int>> expected{{"a", 2}, {"moved", 4}, {"b", 4}, {"done", 4}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(r->AnchoredPosition().y, 10.0f);
}

TEST_F(TweenTest, ObjectBoundCallsAreDroppedWhenTheObjectDies) {
    auto* r = Rect();
    engine::GameObject* go = r->GetGameObject();
    bool called = false, completed = false;
    tween::DelayedCall(go, 0.1f, [&] { called = true; });
    tween::FadeAlpha(ui::AddImage(r), 0, 0.1f).OnComplete([&] { completed = true; });
    // Both calls were due at 0.1 s; five frames give 0.25 s, so a call that outlived the object
    // would have run by then.
    engine::Destroy(go);
    Frames(5);
    EXPECT_FALSE(called);
    EXPECT_FALSE(completed);
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, CancelByIdAndByObject) {
    auto* a = Rect("a");
    auto* b = Rect("b");
    int completions = 0;
    auto count = [&] { ++completions; };
    const int first = tween::MoveAnchoredX(a, 10, 0.1f).OnComplete(count).Id();
    tween::MoveAnchoredY(a, 10, 0.1f).OnComplete(count);
    tween::MoveAnchoredX(b, 10, 0.1f).OnComplete(count);
    tween::DelayedCall(a->GetGameObject(), 0.05f, count);
    // Cancelling by id takes away one tween: a still has its y move and its delayed call, which is
    // why the object counts as tweening until CancelAll.
    tween::Cancel(first);
    EXPECT_FALSE(tween::IsTweening(first));
    EXPECT_TRUE(tween::IsTweening(a->GetGameObject()));
    tween::CancelAll(a->GetGameObject());
    EXPECT_FALSE(tween::IsTweening(a->GetGameObject()));
    // At 0.15 s everything registered above would be over. Cancelled tweens must neither report
    // completion nor move a, so its position stays at the origin.
    Frames(3);
    EXPECT_EQ(completions, 1);  // only b's move
    EXPECT_EQ(b->AnchoredPosition().x, 10.0f);
    EXPECT_EQ(a->AnchoredPosition(), (Vector2{0, 0}));
}

TEST_F(TweenTest, DelayStartsFromTheValueAtThatTime) {
    auto* r = Rect();
    tween::MoveAnchoredX(r, 100, 0.1f).SetDelay(0.1f);
    // The start value must be read when the delay ends at 0.1 s, not when the tween is made.
    // Otherwise the write of 50 below would be lost and the half-way value would be 50 instead of
    // 75.
    Frames(1);
    r->SetAnchoredPosition({50, 0});  // moved by someone else during the delay
    Frames(2);                        // 0.15 s: half way from 50
    EXPECT_NEAR(r->AnchoredPosition().x, 75.0f, 1e-3f);
    Frames(1);
    EXPECT_EQ(r->AnchoredPosition().x, 100.0f);
}

TEST_F(TweenTest, RotateByTurnsClockwiseFromTheAngleItFindsAndTurnsTogetherAddUp) {
    auto* go = engine::GameObject::Create("spinner");
    go->SetLocalRotationZ(30);
    tween::RotateBy(go, 90, 0.2f).SetDelay(0.1f);
    go->SetLocalRotationZ(10);  // changed before the turn starts: it turns from here
    // 0.2 s less the 0.1 s delay is half of the turn: 45 of 90 degrees. Clockwise lowers the
    // angle, so 10 becomes -35, and -80 at the end.
    Frames(4);
    EXPECT_NEAR(go->LocalRotationZ(), 10 - 45, 1e-3f);
    Frames(2);
    EXPECT_NEAR(go->LocalRotationZ(), -80, 1e-3f);

    // Two turns at once, as a running spin overlapped by the next: each adds its own amount.
    go->SetLocalRotationZ(0);
    tween::RotateBy(go, 360, 0.2f);
    tween::RotateBy(go, 180, 0.4f).SetEase(tween::Ease::OutBack);
    Frames(2);
    go->SetLocalRotationZ(go->LocalRotationZ() + 5);  // an outside change in between stays
    // Eight frames in total end both turns, the shorter one after four. 0 - 360 - 180 + 5 = -535:
    // OutBack overshoots on the way but ends on its full amount, and the angle is not wrapped to a
    // single turn. Writing absolute angles would make the turns overwrite each other and the added
    // 5.
    Frames(6);
    EXPECT_NEAR(go->LocalRotationZ(), -535, 1e-3f);
    EXPECT_FALSE(tween::IsTweening(go));
    EXPECT_FALSE(tween::RotateBy(nullptr, 90, 1).IsActive());
}

TEST_F(TweenTest, ScaledTweensHoldAtTimeScaleZeroUnscaledOnesRun) {
    auto* a = Rect("a");
    auto* b = Rect("b");
    engine::Time::SetTimeScale(0);
    tween::MoveAnchoredX(a, 10, 0.1f);
    tween::MoveAnchoredX(b, 10, 0.1f).SetIgnoreTimeScale();
    Frames(2);
    EXPECT_EQ(a->AnchoredPosition().x, 0.0f);
    EXPECT_EQ(b->AnchoredPosition().x, 10.0f);
    // The scale is set through a static call and not on the fixture's engine, so it is put back
    // for whatever runs next.
    engine::Time::SetTimeScale(1);
}

TEST_F(TweenTest, AThrowingSetterEndsOnlyItsOwnTween) {
    engine::LogCapture log;
    auto* r = Rect();
    bool completed = false;
    // The setter throws on its first call. That tween must end without completing, while the move
    // started after it still gets its updates in the same frames.
    tween::Value(nullptr, 0, 1, 0.1f, [](float) { throw std::runtime_error("bad value"); })
        .OnComplete([&] { completed = true; });
    tween::MoveAnchoredX(r, 10, 0.1f);
    Frames(3);
    EXPECT_EQ(r->AnchoredPosition().x, 10.0f);
    EXPECT_FALSE(completed);
    EXPECT_TRUE(log.Contains("Exception in tween: bad value"));
    // Later tweens still run and finished ones are let go.
    tween::MoveAnchoredY(r, 10, 0.1f);
    Frames(3);
    EXPECT_EQ(r->AnchoredPosition().y, 10.0f);
    EXPECT_EQ(tween::ActiveCount(), 0u);
}

TEST_F(TweenTest, EasingCurvesHitTheirEndsAndKnownMidpoints) {
    struct Case {
        tween::Ease ease;
        float half;
    };
    // The midpoints follow the usual formulas: InExpo gives 2^(10 * 0.5 - 10) = 0.03125, and
    // OutBack passes 1 before it settles. The ends are compared exactly, which the bare InExpo
    // formula would miss at 0, where it gives 2^-10.
    const Case cases[] = {{tween::Ease::Linear, 0.5f},    {tween::Ease::InQuad, 0.25f},
                          {tween::Ease::OutQuad, 0.75f},  {tween::Ease::InOutQuad, 0.5f},
                          {tween::Ease::InExpo, 0.03125f}, {tween::Ease::OutBack, 1.0876975f}};
    for (const Case& c : cases) {
        EXPECT_EQ(tween::Evaluate(c.ease, 0.0f), 0.0f);
        EXPECT_EQ(tween::Evaluate(c.ease, 1.0f), 1.0f);
        EXPECT_NEAR(tween::Evaluate(c.ease, 0.5f), c.half, 1e-5f) << static_cast<int>(c.ease);
    }
}

}  // namespace
