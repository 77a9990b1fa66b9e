/*
 * Runs queued jobs one at a time, in order, on a single worker thread started by the first job.
 * Each result is posted to the main thread queue, where a closure looks up the job's continuation
 * by id and calls it. The mutex guards the job list, the unfinished count and the stop flag, but
 * not the continuations.
 */
#include "platform/engine/BackgroundTasks.h"

#include <exception>
#include <string>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/MainThreadQueue.h"

namespace engine {

// The queue is made first, so it goes after the runner (services go newest first): the worker
// can always post.
BackgroundTasks::BackgroundTasks(Engine& engine) : queue_(engine.Service<MainThreadQueue>()) {}

// The running job is finished and joined; jobs still queued are dropped without running, and
// destroyed outside the lock.
BackgroundTasks::~BackgroundTasks() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
    // What the worker posted last may still wait in the queue: it finds no continuation.
    continuations_.clear();
}

bool BackgroundTasks::Busy() {
    std::lock_guard lock(mutex_);
    return unfinished_ > 0;
}

BackgroundTasks& BackgroundTasks::Main() { return Engine::Current().Service<BackgroundTasks>(); }

void BackgroundTasks::RunErased(ErasedWork work, ErasedThen then) {
    const uint64_t id = ++lastId_;
    // Stored before the job is visible to the worker, so a quick result still finds its
    // continuation.
    continuations_.emplace(id, std::move(then));
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{id, std::move(work)});
        ++unfinished_;
        if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
    }
    changed_.notify_all();
}

void BackgroundTasks::WorkerLoop() {
    for (;;) {
        Job job{};
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        std::shared_ptr<void> result;
        std::string error;
        try {
            result = job.work();
        } catch (const std::exception& e) {
            error = e.what();
            if (error.empty()) error = "exception";
        } catch (...) {
            error = "unknown exception";
        }
        // Frees what the work captured before its result is posted.
        job.work = nullptr;
        Finish(job.id, std::move(result), std::move(error));
    }
}

void BackgroundTasks::Finish(uint64_t id, std::shared_ptr<void> result, std::string error) {
    queue_.Post([this, id, result = std::move(result), error = std::move(error)]() mutable {
        auto it = continuations_.find(id);
        if (it == continuations_.end()) return;
        // Taken out of the map first, so the continuation may itself start new tasks.
        auto then = std::move(it->second);
        continuations_.erase(it);
        if (!error.empty()) {
            LogError(fmt::format("background task threw: {}", error));
            return;
        }
        then(result);
    });
    {
        // Counted down only after posting, so an idle runner has its results queued, though their
        // continuations may not have run.
        std::lock_guard lock(mutex_);
        --unfinished_;
    }
    changed_.notify_all();
}

void BackgroundTasks::WaitIdle() {
    std::unique_lock lock(mutex_);
    // Dropped jobs never lower the count, so stopping must end the wait too.
    changed_.wait(lock, [this] { return unfinished_ == 0 || stopping_; });
}

bool BackgroundTasks::WaitIdleFor(std::chrono::nanoseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [this] { return unfinished_ == 0 || stopping_; });
}

}  // namespace engine
