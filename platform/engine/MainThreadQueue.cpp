/*
 * Posted functions collect in a vector under a mutex, and a hook in the Update phase swaps that
 * vector out and runs it. The lock covers only the vector, not the calls.
 */
#include "platform/engine/MainThreadQueue.h"

#include <exception>
#include <utility>

#include <fmt/format.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace engine {

MainThreadQueue::MainThreadQueue(Engine& engine) : engine_(engine) {
    // The hook captures this, so the destructor has to remove it first.
    hook_ = engine_.AddFrameHook(FramePhase::Update, [this] { RunPending(); });
}

MainThreadQueue::~MainThreadQueue() {
    engine_.RemoveFrameHook(hook_);
    // Declared outside the locked block so captured objects are destroyed after the mutex is
    // released; one that posts from its destructor would otherwise deadlock.
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(pending_);
    }
}

MainThreadQueue& MainThreadQueue::Main() { return Engine::Current().Service<MainThreadQueue>(); }

void MainThreadQueue::Post(std::function<void()> fn) {
    if (!fn) return;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(fn));
}

size_t MainThreadQueue::PendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

size_t MainThreadQueue::RunPending() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Swapping lets a running function call Post without blocking on the mutex, and keeps its
        // new work out of this batch.
        batch.swap(pending_);
    }
    for (auto& fn : batch) {
        try {
            fn();
        } catch (const std::exception& e) {
            LogError(fmt::format("posted work threw: {}", e.what()));
        } catch (...) {
            LogError("posted work threw");
        }
    }
    // Functions that threw are counted too.
    return batch.size();
}

}  // namespace engine
