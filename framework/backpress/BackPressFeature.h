#pragma once

#include <functional>
#include <list>
#include <memory>

#include "foundation/core/Delegates.h"
#include "framework/core/BackPressListener.h"
#include "framework/core/Feature.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

class YesNoAlert;
class BackPressFeature;

// The per-frame poll of the back key, on a hidden object kept across scene loads.
class BackPressBehaviour : public engine::Component {
public:
    BackPressBehaviour() = default;
    BackPressBehaviour(const BackPressBehaviour& other) = default;

    void Update() override;

    bool enabledPoll = false;
    BackPressFeature* feature = nullptr;
};

// The device's back button, offered to a stack of listeners, newest first; an unconsumed press
// asks whether to leave the app.
class BackPressFeature : public Feature, public IBackPressRegistry {
public:
    static constexpr int kPriority = 4;
    static constexpr const char* kName = "BackPress Feature";

    BackPressFeature();
    ~BackPressFeature() override;

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    void Enable();
    void Disable();
    bool IsEnabled() const;
    bool AddListener(IBackPressListener* listener) override;
    bool RemoveListener(IBackPressListener* listener) override;
    Event<>& OnExit() { return onExit_; }

    // The back key went down in this frame (the device's input: engine::Input's Escape).
    static bool BackKeyDown();

    // One press: the listeners from the newest; unconsumed: the exit alert.
    void ProcessPress();
    // Runs the exit handlers and asks the platform to quit.
    void Exit();

private:
    std::list<IBackPressListener*> listeners_;
    std::shared_ptr<YesNoAlert> alert_;
    Event<> onExit_;
    engine::Ref<BackPressBehaviour> behaviour_;
    bool enabled_ = false;
    friend class BackPressBehaviour;
};
