#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class Engine;

// Work handed to the main thread: Post may be called from any thread, the posted functions run
// on the main thread once per frame (after Update), in the order they were posted. A function
// posted while the queue runs waits for the next frame. Functions still waiting when the engine
// goes are dropped there, on the main thread, without running.
//
// A thread that posts must not outlive the engine; the background tasks (BackgroundTasks.h) are
// joined before the queue goes.
class MainThreadQueue {
public:
    explicit MainThreadQueue(Engine& engine);
    ~MainThreadQueue();
    MainThreadQueue(const MainThreadQueue&) = delete;
    MainThreadQueue& operator=(const MainThreadQueue&) = delete;

    // The current engine's queue (made on first use; main thread only).
    static MainThreadQueue& Main();

    // Any thread.
    void Post(std::function<void()> fn);
    size_t PendingCount() const;

    // Main thread: runs what was posted before this call; returns how many ran. A function that
    // throws is logged and the others still run.
    size_t RunPending();

private:
    Engine& engine_;
    int hook_ = 0;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace engine
