#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <utility>

namespace engine {

class Engine;
class MainThreadQueue;

// The one worker thread of the process. A task is two parts:
// - `work` runs on the worker. It may touch only what it captured by value (paths, texts) and
//   must not call the engine, log, or touch scene objects; it hands its result back by value.
// - `then` runs on the main thread with that result, through the main-thread queue (so not
//   before the next frame, even when the work has already ended). Nothing of `then` is ever
//   touched by the worker: it stays on the main thread from Run until it is called.
// Tasks run one after another in the order they were handed over. Work that throws is a
// programming error: it is logged on the main thread and its `then` is dropped.
// When the engine goes, the running work is waited for, tasks not yet started are dropped and
// no `then` runs any more.
class BackgroundTasks {
public:
    explicit BackgroundTasks(Engine& engine);
    ~BackgroundTasks();
    BackgroundTasks(const BackgroundTasks&) = delete;
    BackgroundTasks& operator=(const BackgroundTasks&) = delete;

    // The current engine's runner (made on first use; main thread only).
    static BackgroundTasks& Main();

    // Main thread.
    template <class R, class Work, class Then>
    void Run(Work work, Then then) {
        static_assert(std::is_invocable_r_v<R, Work&>, "work returns the result");
        static_assert(std::is_invocable_v<Then&, R>, "then takes the result");
        RunErased(
            [work = std::move(work)]() mutable -> std::shared_ptr<void> { return std::make_shared<R>(work()); },
            [then = std::move(then)](std::shared_ptr<void>& result) mutable {
                then(std::move(*static_cast<R*>(result.get())));
            });
    }

    // Blocks until every task handed over so far has ended on the worker (their `then` is then
    // waiting in the main-thread queue). For tests and shutdown paths.
    void WaitIdle();
    // Blocks until every task handed over so far has ended or `timeout` has passed, whichever
    // comes first; true when idle. Lets a frame wait on the work instead of a fixed time.
    bool WaitIdleFor(std::chrono::nanoseconds timeout);
    // True while a task handed over has not ended on the worker. Any thread.
    bool Busy();

private:
    using ErasedWork = std::function<std::shared_ptr<void>()>;
    using ErasedThen = std::function<void(std::shared_ptr<void>&)>;
    struct Job {
        uint64_t id;
        ErasedWork work;
    };

    void RunErased(ErasedWork work, ErasedThen then);
    void WorkerLoop();
    void Finish(uint64_t id, std::shared_ptr<void> result, std::string error);

    MainThreadQueue& queue_;
    // Main thread only.
    std::unordered_map<uint64_t, ErasedThen> continuations_;
    uint64_t lastId_ = 0;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    size_t unfinished_ = 0;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace engine
