/*
 * Brings the framework up from a scene component. Awake registers the component with DOZA as the
 * root and lends it a callback that builds the features, and OnDestroy undoes this.
 */
#include "framework/startup/GCBehaviour.h"

#include <exception>
#include <utility>

#include "framework/core/DOZA.h"
#include "framework/startup/FeatureStorageBuilder.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace {
// The callback is taken by value so that the coroutine still owns it after the caller has
// returned.
engine::Routine NextFrameThen(std::function<void()> then) {
    co_await engine::NextFrame();
    if (then) then();
}
}  // namespace

GCBehaviour::GCBehaviour(std::shared_ptr<const GCConfig> config, ExternalServices services,
                         std::vector<std::shared_ptr<IWaitingCache>> waitingCache)
    : config_(std::move(config)), services_(std::move(services)) {
    SetWaitingCache(std::move(waitingCache));
}

void GCBehaviour::Awake() {
    engine::DontDestroyOnLoad(GetGameObject());
    // A second root leaves the running framework as it is.
    if (DOZA::IsInternalInitiated()) return;
    try {
        DOZA::InternalInit(config_.get(), this, [this](const GCConfig& config, IAppEvents& events) {
            return FeatureStorageBuilder(&config, events, services_).Build();
        });
    } catch (const std::exception& error) {
        // A set-up error: the framework stays without an instance.
        engine::LogError(error.what());
    }
}

void GCBehaviour::OnApplicationPause(bool paused) {
    if (paused) {
        NotifyPause();
    } else {
        NotifyResume();
    }
}

void GCBehaviour::OnApplicationQuit() { NotifyQuit(); }

void GCBehaviour::OnDestroy() {
    // Only the registered root may reset; a duplicate being destroyed must not take the framework
    // down.
    if (DOZA::Behaviour() == this) DOZA::Reset();
}

void GCBehaviour::WaitOneFrame(std::function<void()> then) { StartRoutine(NextFrameThen(std::move(then))); }
