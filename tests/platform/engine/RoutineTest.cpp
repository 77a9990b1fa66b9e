/*
 * Drives coroutines on a Runner component frame by frame and checks when they resume, in what
 * order, and when their coroutine frames are freed. Routines write the current frame number to the
 * runner's log after a wait, while a FrameProbe local counts destroyed frames. Tests start
 * routines, advance with Frames, then compare log and counters. The counters are reached through
 * pointers that must outlive the coroutine frames, so a test can keep them outside a runner it
 * destroys.
 */
#include <gmock/gmock.h>

#include "EngineFixture.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"

using engine::Component;
using engine::GameObject;
using engine::Ref;
using engine::Routine;
using ::testing::ElementsAre;

namespace {

// Counts destroyed frames: a local of this type dies with its coroutine frame.
struct FrameProbe {
    int* count;
    ~FrameProbe() { ++*count; }
};

struct Runner : Component {
    std::vector<std::string> log;
    int framesDestroyed = 0;
    int* probeCount = &framesDestroyed;  // redirected for runners that die in the test
    int* resumeCount = nullptr;
    void Note(std::string line) {
        // Counts every line written, so it stands for resumptions only with routines that first
        // note after a wait, such as WaitHalfSecond and Forever.
        if (resumeCount != nullptr) ++*resumeCount;
        log.push_back(std::move(line));
    }
    engine::RoutineHandle handle;

    Routine WaitHalfSecond() {
        FrameProbe probe{probeCount};
        co_await engine::WaitForSeconds(0.5);
        Note("resumed@" + std::to_string(engine::Time::FrameCount()));
    }
    Routine Forever() {
        FrameProbe probe{probeCount};
        // The loop has no exit, so the probe dies only when the suspended frame is destroyed from
        // outside.
        while (true) {
            co_await engine::NextFrame();
            Note("tick@" + std::to_string(engine::Time::FrameCount()));
        }
    }
    // Taking the name by value puts a copy in the coroutine frame, still valid for the line
    // written after the wait.
    Routine Child(std::string name) {
        FrameProbe probe{probeCount};
        Note(name + ".begin");
        co_await engine::NextFrame();
        Note(name + ".end@" + std::to_string(engine::Time::FrameCount()));
    }
    Routine Parent() {
        co_await Child("a");
        co_await engine::WaitForEndOfFrame();
        Note("eof@" + std::to_string(engine::Time::FrameCount()));
        bool flag = false;
        // Publishes the address of a local in the coroutine frame. It is valid only while this
        // routine is alive, so the test writes through it during the wait below and it is cleared
        // afterwards.
        flagPtr = &flag;
        co_await engine::WaitUntil([&flag] { return flag; });
        Note("until@" + std::to_string(engine::Time::FrameCount()));
        flagPtr = nullptr;
    }
    Routine RealTime() {
        co_await engine::WaitForSecondsRealtime(1.0);
        Note("real@" + std::to_string(engine::Time::FrameCount()));
    }
    Routine Throws() {
        // Waiting first makes the throw happen in a later frame's resume, not inside StartRoutine.
        co_await engine::NextFrame();
        throw std::runtime_error("routine failure");
    }
    bool* flagPtr = nullptr;
};

class Routines : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        obj = GameObject::Create("runner");
        runner = obj->AddComponent<Runner>();
    }
    GameObject* obj = nullptr;
    Runner* runner = nullptr;
};

TEST_F(Routines, HalfSecondWaitResumesOnTheFrameThatReachesIt) {
    struct Case {
        double dt;
        int startFrame;
        int expectedFrame;
    };
    // Started after the frame's time advanced: due at start time + 0.5.
    for (Case c : {Case{0.125, 1, 5}, Case{0.1, 1, 6}, Case{0.2, 2, 5}, Case{1.0 / 60.0, 1, 31}}) {
        Restart();
        obj = GameObject::Create("runner");
        runner = obj->AddComponent<Runner>();
        // With dt 0.2 and start frame 2 the wait begins at 0.4 and is due at 0.9; frame 4 is only
        // at 0.8, so it resumes in frame 5.
        Frames(c.startFrame, c.dt);
        runner->StartRoutine(runner->WaitHalfSecond());
        Frames(40, c.dt);
        EXPECT_THAT(runner->log, ElementsAre("resumed@" + std::to_string(c.expectedFrame))) << "dt " << c.dt;
        EXPECT_EQ(runner->framesDestroyed, 1);
    }
}

TEST_F(Routines, ScaledWaitFollowsTimeScaleAndRealTimeFollowsTheClock) {
    // At half scale each 0.125 step adds 0.0625 of scaled time, so 0.5 takes eight frames. The
    // real-time wait is released by moving clock_ by hand.
    engine::Time::SetTimeScale(0.5);
    runner->StartRoutine(runner->WaitHalfSecond());
    runner->StartRoutine(runner->RealTime());
    Frames(7, 0.125);  // scaled time 0.4375: not yet
    EXPECT_TRUE(runner->log.empty());
    clock_->Advance(1.0);
    Frames(1, 0.125);  // scaled 0.5 and real time 1 s reached together in frame 8
    EXPECT_THAT(runner->log, ElementsAre("resumed@8", "real@8"));
}

TEST_F(Routines, NestedRoutineEndOfFrameAndPredicate) {
    runner->StartRoutine(runner->Parent());
    EXPECT_THAT(runner->log, ElementsAre("a.begin"));  // runs at once up to the first wait
    Frames(3);
    ASSERT_NE(runner->flagPtr, nullptr);
    *runner->flagPtr = true;
    Frames(1);
    EXPECT_THAT(runner->log, ElementsAre("a.begin", "a.end@1", "eof@1", "until@4"));
    // Only the nested Child carries a probe, so the count is one though Parent has finished too.
    EXPECT_EQ(runner->framesDestroyed, 1);
}

TEST_F(Routines, StoppedRoutineNeverResumesAndItsFrameIsFreed) {
    runner->handle = runner->StartRoutine(runner->Forever());
    auto other = runner->StartRoutine(runner->Forever());
    Frames(2);
    EXPECT_TRUE(runner->handle.IsRunning());
    runner->StopRoutine(runner->handle);
    EXPECT_FALSE(runner->handle.IsRunning());
    EXPECT_EQ(runner->framesDestroyed, 1);
    Frames(2);
    EXPECT_THAT(runner->log, ElementsAre("tick@1", "tick@1", "tick@2", "tick@2", "tick@3", "tick@4"));
    EXPECT_TRUE(other.IsRunning());
}

TEST_F(Routines, DestroyAndDeactivationEndRoutines) {
    // Deactivation stops them for good (reactivating does not bring them back).
    runner->StartRoutine(runner->Forever());
    runner->StartRoutine(runner->Child("c"));
    obj->SetActive(false);
    // Checked with no frame in between: both coroutine frames are freed within SetActive.
    EXPECT_EQ(runner->framesDestroyed, 2);
    obj->SetActive(true);
    Frames(2);
    EXPECT_THAT(runner->log, ElementsAre("c.begin"));

    // A routine on a destroyed object never resumes; its frame goes with the component.
    int resumes = 0, freed = 0;
    auto* second = GameObject::Create("second")->AddComponent<Runner>();
    // The counters are locals because the runner's own members, log included, are gone by the time
    // of the checks.
    second->probeCount = &freed;
    second->resumeCount = &resumes;
    second->StartRoutine(second->WaitHalfSecond());
    second->StartRoutine(second->Forever());
    Ref<Runner> ref = second;
    engine::Destroy(second->GetGameObject());
    Frames(10);
    EXPECT_FALSE(ref);
    EXPECT_EQ(resumes, 0);
    EXPECT_EQ(freed, 2);

    // Starting on an inactive object is refused.
    engine::LogCapture log;
    obj->SetActive(false);
    auto h = runner->StartRoutine(runner->Forever());
    EXPECT_TRUE(h.Empty());
    EXPECT_TRUE(log.Contains("inactive"));
}

TEST_F(Routines, ThrowingRoutineEndsWithALogLine) {
    engine::LogCapture log;
    auto h = runner->StartRoutine(runner->Throws());
    // The exception must not escape Frames; it ends the routine and leaves its text in the log.
    Frames(2);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_TRUE(log.Contains("routine failure"));
}

}  // namespace
