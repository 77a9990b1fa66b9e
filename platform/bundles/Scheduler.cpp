#include "platform/bundles/Scheduler.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace bundles {

Scheduler& Scheduler::Main() {
    static Scheduler scheduler;
    return scheduler;
}

void Scheduler::Add(std::function<bool()> step) {
    if (!step) return;
    steps_.push_back(std::move(step));
    if (this == &Main()) InstallFramePump();
}

void InstallFramePump() {
    // The hook owns the token: it expires with its engine, so a later engine gets its own hook.
    static std::weak_ptr<int> installed;
    if (!installed.expired() || !engine::Engine::HasCurrent()) return;
    auto token = std::make_shared<int>(0);
    installed = token;
    engine::Engine::Current().AddFrameHook(engine::FramePhase::Network, [token] { Scheduler::Main().Pump(); });
}

void Scheduler::Pump() {
    // Steps added while pumping wait for the next pump.
    std::vector<std::function<bool()>> current;
    current.swap(steps_);
    std::vector<std::function<bool()>> keep;
    for (auto& step : current) {
        bool finished = true;
        // A throwing step is dropped alone; the other pending loads go on.
        try {
            finished = step();
        } catch (const std::exception& ex) {
            engine::LogError(std::string("Bundle step failed: ") + ex.what());
        } catch (...) {
            engine::LogError("Bundle step failed");
        }
        if (!finished) keep.push_back(std::move(step));
    }
    keep.insert(keep.end(), std::make_move_iterator(steps_.begin()), std::make_move_iterator(steps_.end()));
    steps_ = std::move(keep);
}

}  // namespace bundles
