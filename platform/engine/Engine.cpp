/*
 * Puts the public engine interface on top of the world object, which holds the state: services,
 * hooks, time and execution orders. Engine's methods use the world they own, while Time's static
 * functions look up the current one. Without an engine the Time getters return fixed defaults.
 * Mathf::SmoothDamp stands apart and keeps its state in the caller's velocity.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cstdlib>

#include "platform/engine/Log.h"
#include "platform/engine/internal/World.h"

namespace engine {

Engine::Engine(EngineOptions options) : world_(std::make_unique<detail::World>(std::move(options))) {
    world_->owner = this;
}

Engine::~Engine() {
    world_->Shutdown();
    // Services go after the objects (whose OnDestroy may still use them), newest first.
    auto& services = world_->services;
    // Each service leaves the list before it is destroyed, so its destructor can still look up
    // older services but not itself; one added meanwhile is destroyed by the next pass.
    while (!services.empty()) {
        auto last = std::move(services.back().second);
        services.pop_back();
        last.reset();
    }
}

void* Engine::FindService(std::type_index type) const {
    for (auto& s : world_->services)
        if (s.first == type) return s.second.get();
    return nullptr;
}

// Service<T>() calls this after T's constructor, so a service made inside that constructor is
// listed earlier and destroyed later.
void Engine::AddService(std::type_index type, std::shared_ptr<void> service) {
    world_->services.emplace_back(type, std::move(service));
}

Engine& Engine::Current() {
    return *detail::W().owner;
}

bool Engine::HasCurrent() { return detail::TryWorld() != nullptr; }

void Engine::Tick(double dt) { world_->Tick(dt); }

double Engine::FrameStep() const {
    return world_->targetFrameRate > 0 ? 1.0 / world_->targetFrameRate : 1.0 / 60.0;
}

void Engine::SetPaused(bool paused) { world_->SetPaused(paused); }
void Engine::SetFocused(bool focused) { world_->SetFocused(focused); }
bool Engine::QuitRequested() const { return world_->quitRequested; }
void Engine::Shutdown() { world_->Shutdown(); }

int Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = ++world_->nextHandlerId;
    world_->hooks[static_cast<size_t>(phase)].push_back(std::make_unique<detail::Hook>(detail::Hook{id, std::move(hook)}));
    return id;
}

void Engine::RemoveFrameHook(int id) { world_->RemoveHook(id); }

void Engine::SetExecutionOrder(std::type_index type, int order) { world_->executionOrders[type] = order; }

// ---------------------------------------------------------------- Time

namespace {
detail::World* TW() { return detail::TryWorld(); }
}  // namespace

double Time::UnscaledDeltaTime() { return TW() != nullptr ? TW()->unscaledDeltaTime : 0.0; }
double Time::SmoothDeltaTime() { return TW() != nullptr ? TW()->smoothDeltaTime : 0.0; }
double Time::Seconds() { return TW() != nullptr ? TW()->time : 0.0; }
double Time::UnscaledSeconds() { return TW() != nullptr ? TW()->unscaledTime : 0.0; }
// Reads the clock at the call, unlike the getters above, which return stored values.
double Time::RealtimeSinceStartup() {
    auto* w = TW();
    return w != nullptr ? w->clock->Now() - w->clockStart : 0.0;
}
double Time::TimeScale() { return TW() != nullptr ? TW()->timeScale : 1.0; }
void Time::SetTimeScale(double scale) {
    // Written as a negated test so that NaN also becomes 0, as negative scales do.
    if (!(scale > 0.0)) scale = 0.0;
    detail::W().timeScale = scale;
}
double Time::FixedDeltaTime() { return TW() != nullptr ? TW()->fixedDeltaTime : 0.02; }
void Time::SetFixedDeltaTime(double step) {
    if (!(step > 0.0)) {
        LogError("Time::SetFixedDeltaTime: the step must be positive");
        return;
    }
    detail::W().fixedDeltaTime = step;
    detail::W().PublishDeltaTime();
}

// ---------------------------------------------------------------- Mathf

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // Approximates exp(-x) without calling it: x = 1 gives 1 / 2.715, about 0.368.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float originalTarget = target;
    float maxChange = maxSpeed * smoothTime;
    // Caps the distance, and so the speed: with maxSpeed 10 and smoothTime 0.5, going from 0 to
    // 100 turns change from -100 into -5 and the working target into 5.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float output = target + (change + temp) * e;
    // Equal sides mean the target was reached or passed: both true when rising, both false when
    // falling or already there. The output is pinned to the target and velocity ends at 0; the
    // deltaTime test avoids 0 / 0.
    if ((originalTarget - current > 0.0f) == (output > originalTarget)) {
        output = originalTarget;
        velocity = deltaTime > 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
    }
    return output;
}

}  // namespace engine
