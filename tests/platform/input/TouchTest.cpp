#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/input/Touch.h"

namespace {

using input::TouchEvent;
using input::TouchEventKind;
using input::TouchPhase;
using input::Touches;

struct Frame {
    std::vector<TouchEvent> fed;  // queued before this frame
    int count;
    TouchPhase phase;   // of the first touch
    float x, dy;        // position x and movement y of the first touch
};

TEST(Touches, EventsBecomeOneTouchPerFingerWithPhaseAndMovement) {
    const std::vector<Frame> frames = {
        {{{0, TouchEventKind::Down, {10, 20}}}, 1, TouchPhase::Began, 10, 0},
        {{}, 1, TouchPhase::Stationary, 10, 0},
        {{{0, TouchEventKind::Move, {12, 25}}, {0, TouchEventKind::Move, {15, 30}}}, 1, TouchPhase::Moved, 15, 10},
        {{}, 1, TouchPhase::Stationary, 15, 0},
        // A down and an up fed at once still show a Began frame, then an Ended one.
        {{{0, TouchEventKind::Up, {15, 28}}, {1, TouchEventKind::Down, {50, 50}}, {1, TouchEventKind::Up, {50, 50}}},
         2, TouchPhase::Ended, 15, -2},
        {{}, 1, TouchPhase::Ended, 50, 0},
        {{}, 0, TouchPhase::Ended, 0, 0},
        // A move of a finger that is not down is dropped.
        {{{3, TouchEventKind::Move, {1, 1}}}, 0, TouchPhase::Ended, 0, 0},
    };
    engine::Engine engine;
    int i = 0;
    for (const auto& f : frames) {
        for (const auto& e : f.fed) Touches::Queue(e);
        engine.Tick(0.016);
        SCOPED_TRACE(i++);
        ASSERT_EQ(Touches::Count(), f.count);
        const auto t = Touches::Get(0);
        EXPECT_EQ(t.phase, f.phase);
        EXPECT_FLOAT_EQ(t.position.x, f.x);
        EXPECT_FLOAT_EQ(t.deltaPosition.y, f.dy);
    }
    EXPECT_EQ(Touches::Get(5).phase, TouchPhase::Ended);  // out of range
    EXPECT_FLOAT_EQ(Touches::LastPosition().x, 50.0f);
}

TEST(Touches, SecondFingerKeepsItsOwnStateAndCancelEndsIt) {
    engine::Engine engine;
    Touches::Queue({0, TouchEventKind::Down, {0, 0}});
    Touches::Queue({1, TouchEventKind::Down, {100, 0}});
    engine.Tick(0.016);
    ASSERT_EQ(Touches::Count(), 2);
    Touches::Queue({1, TouchEventKind::Cancel, {100, 10}});
    engine.Tick(0.016);
    EXPECT_EQ(Touches::Get(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Touches::Get(1).phase, TouchPhase::Canceled);
    engine.Tick(0.016);
    EXPECT_EQ(Touches::Count(), 1);
    EXPECT_EQ(Touches::Get(0).fingerId, 0);
}

TEST(Touches, WithoutAnEngineThereAreNone) {
    Touches::Queue({0, TouchEventKind::Down, {0, 0}});
    EXPECT_EQ(Touches::Count(), 0);
    EXPECT_TRUE(Touches::All().empty());
}

}  // namespace
