/*
 * Checks the two ways work crosses threads: functions posted to the main queue, and background
 * tasks whose results come back through the main thread. WaitIdle waits for the work alone and an
 * engine frame then runs the continuations, so the tests wait first and tick second. Each test
 * builds its own engine, because its end also decides what becomes of tasks still queued or
 * running.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/engine/BackgroundTasks.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

namespace {

using engine::BackgroundTasks;
using engine::MainThreadQueue;

TEST(MainThreadQueue, PostedWorkRunsAtTheNextFrameInOrderAndWorkPostedMeanwhileWaits) {
    engine::Engine e;
    auto& queue = MainThreadQueue::Main();
    std::vector<std::string> trace;
    std::thread poster([&] {
        // The index is copied because the functions run after the loop is over. Joining the poster
        // before the main thread posts fixes the expected order.
        for (int i = 0; i < 3; ++i) queue.Post([&trace, i] { trace.push_back("t" + std::to_string(i)); });
    });
    poster.join();
    queue.Post([&] {
        trace.push_back("main");
        // Posted while the queue is being worked off, so it is held until the second Tick. Running
        // it in the same frame would let a function that posts itself again keep that frame from
        // ending.
        queue.Post([&] { trace.push_back("later"); });
    });
    EXPECT_TRUE(trace.empty());
    e.Tick(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"t0", "t1", "t2", "main"}));
    e.Tick(0.1);
    EXPECT_EQ(trace.back(), "later");
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(MainThreadQueue, AThrowingFunctionIsLoggedAndTheOthersStillRun) {
    engine::Engine e;
    engine::LogCapture log;
    int ran = 0;
    // The throwing function stands first on purpose: an exception caught around the whole queue,
    // not around each function, would skip the increment behind it.
    MainThreadQueue::Main().Post([] { throw std::runtime_error("boom"); });
    MainThreadQueue::Main().Post([&] { ++ran; });
    e.Tick(0.1);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(log.Contains("posted work threw: boom"));
}

TEST(BackgroundTasks, WorkRunsOffTheMainThreadAndItsContinuationWaitsForTheNextFrame) {
    engine::Engine e;
    const auto mainThread = std::this_thread::get_id();
    std::thread::id workThread;
    std::thread::id thenThread;
    std::string result;
    BackgroundTasks::Main().Run<std::string>(
        [&workThread] {
            workThread = std::this_thread::get_id();
            return std::string("read");
        },
        [&](std::string value) {
            thenThread = std::this_thread::get_id();
            result = std::move(value);
        });
    // Once this returns the work has finished, so the thread id it wrote can be read here, while
    // its continuation still waits for a frame.
    BackgroundTasks::Main().WaitIdle();
    EXPECT_TRUE(result.empty()) << "the continuation ran before the main queue";
    e.Tick(0.1);
    EXPECT_EQ(result, "read");
    EXPECT_NE(workThread, mainThread);
    EXPECT_EQ(thenThread, mainThread);
}

TEST(BackgroundTasks, TasksRunOneAfterAnotherOnOneWorker) {
    engine::Engine e;
    std::vector<std::thread::id> workers;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    for (int i = 0; i < 4; ++i) {
        BackgroundTasks::Main().Run<int>(
            [i, &running, &overlapped, &workers] {
                // fetch_add returns the count before the addition, so anything but 0 means another
                // task is between here and the fetch_sub.
                if (running.fetch_add(1) != 0) overlapped = true;
                // The vector has no lock: it relies on tasks running one at a time, and the main
                // thread reads it only after WaitIdle.
                workers.push_back(std::this_thread::get_id());
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                running.fetch_sub(1);
                return i;
            },
            [&order](int value) { order.push_back(value); });
    }
    BackgroundTasks::Main().WaitIdle();
    e.Tick(0.1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_FALSE(overlapped);
    ASSERT_EQ(workers.size(), 4u);
    for (auto id : workers) EXPECT_EQ(id, workers.front());
}

TEST(BackgroundTasks, ThrowingWorkIsLoggedItsContinuationDroppedAndTheNextTaskStillRuns) {
    engine::Engine e;
    engine::LogCapture log;
    bool dropped = false;
    int next = 0;
    BackgroundTasks::Main().Run<int>([]() -> int { throw std::runtime_error("bad read"); },
                                     [&dropped](int) { dropped = true; });
    BackgroundTasks::Main().Run<int>([] { return 7; }, [&next](int value) { next = value; });
    BackgroundTasks::Main().WaitIdle();
    e.Tick(0.1);
    EXPECT_FALSE(dropped);
    EXPECT_EQ(next, 7);
    EXPECT_TRUE(log.Contains("background task threw: bad read"));
}

TEST(BackgroundTasks, AnEngineThatGoesWaitsForTheRunningWorkAndRunsNoContinuation) {
    auto started = std::make_shared<std::atomic<bool>>(false);
    auto secondRan = std::make_shared<std::atomic<bool>>(false);
    bool continued = false;
    {
        engine::Engine e;
        BackgroundTasks::Main().Run<int>(
            [started] {
                *started = true;
                // Keeps the first task running while the engine is being destroyed, so the second
                // is still queued when the shutdown begins.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                return 1;
            },
            [&continued](int) { continued = true; });
        BackgroundTasks::Main().Run<int>(
            [secondRan] {
                *secondRan = true;
                return 2;
            },
            [&continued](int) { continued = true; });
        while (!*started) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(continued);
    EXPECT_FALSE(*secondRan) << "a task not yet started is dropped";
}

}  // namespace

namespace {

// A frame waiting on background work goes on when the work ends, and no later than its limit
// while the work still runs.
TEST(BackgroundTasks, WaitIdleForEndsWithTheWorkOrAtItsLimit) {
    using namespace std::chrono;
    engine::Engine e;
    auto& tasks = BackgroundTasks::Main();
    EXPECT_TRUE(tasks.WaitIdleFor(milliseconds(0)));  // nothing handed over

    std::atomic<bool> release{false};
    tasks.Run<int>(
        [&] {
            while (!release) std::this_thread::sleep_for(milliseconds(1));
            return 1;
        },
        [](int) {});
    const auto before = steady_clock::now();
    // The release flag is still false, so the work cannot end and only the limit can finish this
    // wait.
    EXPECT_FALSE(tasks.WaitIdleFor(milliseconds(20)));
    EXPECT_GE(steady_clock::now() - before, milliseconds(20));

    std::thread releaser([&] {
        std::this_thread::sleep_for(milliseconds(5));
        release = true;
    });
    // Far longer than the work: the wait ends with it.
    const auto waited = steady_clock::now();
    EXPECT_TRUE(tasks.WaitIdleFor(seconds(30)));
    // The work ends about 5 ms after the releaser starts. The 25 s bound leaves room for a slow
    // machine, yet a wait that ran to its 30 s limit would exceed it.
    EXPECT_LT(steady_clock::now() - waited, seconds(25));
    releaser.join();
    EXPECT_FALSE(tasks.Busy());
}

}  // namespace
