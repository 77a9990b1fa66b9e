#pragma once

#include <memory>
#include <vector>

#include "framework/core/ExternalServices.h"
#include "framework/core/FrameworkRoot.h"
#include "framework/core/GCConfig.h"
#include "platform/engine/Component.h"

// The root scene component: builds the framework when created, passes the app's pause, resume and
// quit to the listeners, and runs the framework's frame waits. Kept across scene loads.
class GCBehaviour : public engine::Component, public FrameworkRoot {
public:
    // config: the settings asset (null: nothing is built and an error is logged).
    GCBehaviour(std::shared_ptr<const GCConfig> config, ExternalServices services,
                std::vector<std::shared_ptr<IWaitingCache>> waitingCache = {});

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    // The root goes only at process end: the framework goes with it, while the root still exists.
    void OnDestroy() override;

    void WaitOneFrame(std::function<void()> then) override;

    const GCConfig* Config() const { return config_.get(); }

private:
    std::shared_ptr<const GCConfig> config_;
    ExternalServices services_;
};
