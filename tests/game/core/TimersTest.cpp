/*
 * Drives countdown and count-up timers on a manual clock and compares what they report with worked
 * values. Each countdown case arranges a fresh timer, runs a number of frames, then compares the
 * end count, the time left and, where given, the per-frame values. Pause and storage events go
 * through static EventManager members that the cases share, so the statics are reset between them.
 * The count-up tests feed uneven frames to show which whole seconds raise ticks and check points.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/timers/CountdownTimer.h"
#include "game/core/timers/CountupTimer.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

namespace dv = Korvel::Delvmar;
using dv::Managers::EventManager;

using CountdownTimer = gametest::GameTest;
using CountupTimer = gametest::GameTest;

// What a countdown case sets up: the timer, its end action, and a trace of per-frame values.
struct Countdown {
    // The dv prefix is needed because plain CountdownTimer names the test fixture here.
    dv::CountdownTimer* timer;
    Block<> end;
    std::vector<double>* perFrame;
};

// One row of the table: arrange runs before the first frame, and the other fields are compared
// after the last one.
struct CountdownCase {
    const char* name;
    std::function<void(Countdown&)> arrange;
    int frames;  // of 0.25 s
    int ends;
    double left;
    // An empty optional skips the check, while an empty vector demands that no per-frame call was
    // made.
    std::optional<std::vector<double>> perFrame;  // checked when given
};

// A step of 0.25 s is exact in binary, so the sums carry no rounding and exact comparisons hold.
TEST_F(CountdownTimer, OneTableOnAManualClock) {
    const CountdownCase cases[] = {
        {"3 s left and SetTimer(5) give 8", [](Countdown& c) {
             c.timer->ResetTimer(3, c.end);
             // SetTimer adds to what is left: 3 + 5 = 8 s, and 31 frames take 7.75 s of it,
             // leaving 0.25.
             c.timer->SetTimer(5, c.end);
             EXPECT_FLOAT_EQ(c.timer->GetTime(), 8.0f);
         }, 31, 0, 0.25, {}},
        {"8 s end in the 32nd frame", [](Countdown& c) {
             c.timer->ResetTimer(3, c.end);
             c.timer->SetTimer(5, c.end);
         }, 32, 1, 0, {}},
        {"ResetTimer(0) waits for a frame", [](Countdown& c) { c.timer->ResetTimer(0, c.end); }, 0, 0, 0, {}},
        {"ResetTimer(0) ends in the next frame without counting", [](Countdown& c) {
             // With nothing left to count, the frame runs the end action and makes no per-frame
             // call, hence the empty vector.
             c.timer->ResetTimer(0, c.end);
             c.timer->MakeThisTimerCallbackableUncallbackble([&c](double left) { c.perFrame->push_back(left); }, true);
         }, 1, 1, 0, std::vector<double>{}},
        {"multiplier 2 ends at half the time", [](Countdown& c) {
             c.timer->ResetTimer(4, c.end);
             // Each frame now takes 0.25 * 2 = 0.5 s, so 4 s last 8 frames; the next case stops
             // after 7, with 0.5 s left.
             c.timer->BoostMultiplier(2);
         }, 8, 1, 0, {}},
        {"multiplier 2 not yet ended one frame before", [](Countdown& c) {
             c.timer->ResetTimer(4, c.end);
             c.timer->BoostMultiplier(2);
         }, 7, 0, 0.5, {}},
        {"FullStorage 99 lets an ordinary timer run", [](Countdown& c) {
             c.timer->ResetTimer(1, c.end);
             EventManager::FullStorageEvent(99);
         }, 4, 1, 0, {}},
        {"FullStorage 100 stops an ordinary timer", [](Countdown& c) {
             c.timer->ResetTimer(1, c.end);
             // The stop begins at exactly 100. Eight frames would be enough to end the timer twice
             // over, yet the full second remains.
             EventManager::FullStorageEvent(100);
         }, 8, 0, 1, {}},
        {"FullStorage 120 stops a boost timer", [](Countdown& c) {
             // The third argument marks a boost timer. Full storage stops it like an ordinary one,
             // whereas a pause, tested further down, does not.
             c.timer->SetTimer(1, c.end, true);
             EventManager::FullStorageEvent(120);
         }, 8, 0, 1, {}},
        {"FullStorage 120 never stops an unstoppable timer", [](Countdown& c) {
             c.timer->ResetTimer(1, c.end);
             c.timer->SetUstopable(true);
             EventManager::FullStorageEvent(120);
         }, 4, 1, 0, {}},
        {"a full storage that frees again lets it run", [](Countdown& c) {
             c.timer->ResetTimer(1, c.end);
             EventManager::FullStorageEvent(100);
             // The later level below 100 lifts the stop, and no new start of the timer is needed.
             EventManager::FullStorageEvent(60);
         }, 4, 1, 0, {}},
        {"a pause stops an ordinary timer", [](Countdown& c) {
             c.timer->ResetTimer(1, c.end);
             EventManager::GamePausedEvent();
         }, 8, 0, 1, {}},
        {"a pause lets a boost timer run", [](Countdown& c) {
             c.timer->SetTimer(1, c.end, true);
             EventManager::GamePausedEvent();
         }, 4, 1, 0, {}},
        {"a pause lets an unstoppable timer run", [](Countdown& c) {
             c.timer->ResetTimer(1, c.end);
             c.timer->SetUstopable(true);
             EventManager::GamePausedEvent();
         }, 4, 1, 0, {}},
        {"the loop's resume lets it run again", [](Countdown& c) {
             c.timer->ResetTimer(1, c.end);
             EventManager::GamePausedEvent();
             EventManager::GameUnpausedEvent();
         }, 4, 1, 0, {}},
        {"StopTimer holds it", [](Countdown& c) {
             c.timer->ResetTimer(1, c.end);
             c.timer->StopTimer();
         }, 8, 0, 1, {}},
        {"SetTimer never clears isBoost or isBeam", [](Countdown& c) {
             EventManager::BeamDistance = [&c](double left) { c.perFrame->push_back(left); };
             c.timer->SetTimer(0.5f, c.end, true, true);
             // Passing false keeps the flags set one line above. The times add up to 1 s, the
             // pause is ignored because isBoost still holds, and BeamDistance still gets its
             // values because isBeam does.
             c.timer->SetTimer(0.5f, c.end, false, false);
             EventManager::GamePausedEvent();
         }, 4, 1, 0, std::vector<double>{0.75, 0.5, 0.25, 0}},
        {"the end action may restart the timer", [](Countdown& c) {
             // The counter is shared so that copies of the closure see the same number of
             // restarts.
             auto restarts = std::make_shared<int>(0);
             // The original action is copied into first before c.end is replaced; calling c.end
             // itself here would recurse.
             c.end = [&c, restarts, first = c.end] {
                 first();
                 // Only the first end restarts the timer, so 4 + 4 frames give two ends. The
                 // restart made inside the end action must outlast the timer's own ending step.
                 if ((*restarts)++ == 0) c.timer->ResetTimer(1, c.end);
             };
             c.timer->ResetTimer(1, c.end);
         }, 8, 2, 0, {}},
        {"a callback timer gets the seconds left every frame", [](Countdown& c) {
             // The last call reports 0 in the frame that ends the timer, and the two further
             // frames add no values.
             c.timer->SetCallbackTimer(1, [&c](double left) { c.perFrame->push_back(left); }, c.end);
         }, 6, 1, 0, std::vector<double>{0.75, 0.5, 0.25, 0}},
        {"a callback timer can be switched off", [](Countdown& c) {
             c.timer->SetCallbackTimer(1, [&c](double left) { c.perFrame->push_back(left); }, c.end);
             // Switching the callback off leaves the countdown and its end action in place.
             c.timer->MakeThisTimerCallbackableUncallbackble(nullptr, false);
         }, 4, 1, 0, std::vector<double>{}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Events and handlers are static, so a handler such as BeamDistance from an earlier case
        // must not carry over: it refers to that case's locals.
        gametest::ResetGameStatics();
        auto* timer = engine::GameObject::Create("timer")->AddComponent<dv::CountdownTimer>();
        int ends = 0;
        std::vector<double> perFrame;
        Countdown c{timer, [&ends] { ++ends; }, &perFrame};
        test.arrange(c);
        Frames(test.frames, 0.25);
        EXPECT_EQ(ends, test.ends);
        EXPECT_DOUBLE_EQ(timer->times, test.left);
        if (test.perFrame) {
            EXPECT_EQ(perFrame, *test.perFrame);
        }
        engine::DestroyImmediate(timer->GetGameObject());
    }
}

TEST_F(CountdownTimer, CreationAndInitVarResetTheFlagsButNotTheTime) {
    auto* timer = engine::GameObject::Create("timer")->AddComponent<dv::CountdownTimer>();
    EXPECT_EQ(timer->timerType, dv::TimerType::DefaultTimer);
    EXPECT_FALSE(timer->startTimer);
    timer->SetTimer(5, nullptr, true, true);
    timer->BoostMultiplier(3);
    timer->timerType = dv::TimerType::ChestSpawnTimer;
    // Raised so that InitVar has a pause to clear along with the flags and the multiplier.
    EventManager::GamePausedEvent();
    timer->InitVar();
    EXPECT_FALSE(timer->isBoost || timer->isBeam || timer->paused || timer->timerStop || timer->isCallbackTimer);
    EXPECT_EQ(timer->multiplier, 1.0f);
    EXPECT_EQ(timer->timerType, dv::TimerType::DefaultTimer);
    // startTimer is not reset: a running timer keeps running with its 5 s, as no frame has passed.
    EXPECT_TRUE(timer->startTimer);
    EXPECT_EQ(timer->GetTime(), 5.0f);
}

TEST_F(CountupTimer, TicksOncePerNewWholeSecond) {
    struct Case {
        const char* name;
        std::vector<double> frames;
        std::vector<double> tickTimes;
    };
    // A tick needs the whole second to change between frames. From 0.9 s, a step of 0.2 reaches
    // 1.1 and ticks, while 1.3 to 1.9 stay in second 1. A step from 0.9 to 2.4 crosses two seconds
    // but ticks once.
    const Case cases[] = {
        {"from 0.9 s with 0.2 s frames it ticks at 1.1 s only", {0.9, 0.2, 0.2, 0.2, 0.2, 0.2}, {1.1}},
        {"a 1.5 s frame ticks once", {1.5}, {1.5}},
        {"a frame over two seconds still ticks once", {0.9, 1.5}, {2.4}},
        {"every new second ticks", {0.5, 0.5, 0.5, 0.5}, {1.0, 2.0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        auto* timer = engine::GameObject::Create("up")->AddComponent<dv::CountupTimer>();
        std::vector<double> ticks;
        // The tick reads the time with the current frame already added, which is why 1.1 and not
        // 1.0 is expected.
        timer->StartTimer([&] { ticks.push_back(timer->GetTime()); });
        for (double dt : test.frames) Frames(1, dt);
        // A differing size stops the test here, before the loop indexes both vectors together.
        ASSERT_EQ(ticks.size(), test.tickTimes.size());
        // Steps such as 0.2 are not exact in binary, so the sums are compared with a tolerance.
        for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], test.tickTimes[i], 1e-9);
        engine::DestroyImmediate(timer->GetGameObject());
    }
}

TEST_F(CountupTimer, CheckPointsFireOnTheirSecondOnlyAndADuplicateIsRefused) {
    auto* timer = engine::GameObject::Create("up")->AddComponent<dv::CountupTimer>();
    std::vector<std::string> trace;
    EXPECT_TRUE(timer->AddCheckPoint(1, [&] { trace.push_back("at 1"); }));
    EXPECT_TRUE(timer->AddCheckPoint(3, [&] { trace.push_back("at 3"); }));
    EXPECT_TRUE(timer->AddCheckPoint(5, [&] { trace.push_back("at 5"); }));
    // The refused action does not replace the first one: only "at 5" shows up in the trace.
    EXPECT_FALSE(timer->AddCheckPoint(5, [&] { trace.push_back("second at 5"); }));
    Frames(3, 1.0);  // not started: nothing counts
    EXPECT_EQ(timer->GetTime(), 0.0);
    // Check points added before the start stay registered. Within a frame the tick comes before
    // the check point, as the trace order shows.
    timer->StartTimer([&] { trace.push_back("tick"); });
    Frames(1, 1.0);  // 1
    Frames(1, 2.5);  // 3.5: second 2 skipped, 3 reached
    Frames(1, 1.0);  // 4.5
    Frames(1, 1.0);  // 5.5
    EXPECT_EQ(trace, (std::vector<std::string>{"tick", "at 1", "tick", "at 3", "tick", "tick", "at 5"}));
    timer->RestartTimer();
    EXPECT_EQ(timer->GetTime(), 0.0);
    timer->SetTime(40);
    EXPECT_EQ(timer->GetTime(), 40.0);
}

}  // namespace
