/*
 * Runs a feature's initialisation as a three-state machine: Initialize marks the start and calls
 * InitProcess, whose override settles the state through Initialized or NotInitialized. A failed
 * feature is back at its first state, so a later Initialize tries it again.
 */
#include "framework/core/Feature.h"

#include <utility>

#include "foundation/core/Logger.h"

Feature::Feature(int priority, std::string name) : priority_(priority), name_(std::move(name)) {}

Feature::~Feature() = default;

int Feature::CompareTo(const Feature* other) const {
    if (other == nullptr) return -1;
    // Priority 5 against 8 gives -3, so the lower number compares as earlier.
    return priority_ - other->priority_;
}

void Feature::Initialize(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) {
    switch (initState_) {
        case InitializeState::Initialized:
            DelegateUtils::SafeInvoke(onSuccess);
            return;
        case InitializeState::Initializing:
            return;
        case InitializeState::NotInitialized:
            // Set before InitProcess, which may report within the call: Initialized and
            // NotInitialized do nothing in other states.
            initState_ = InitializeState::Initializing;
            InitProcess(initData, std::move(onSuccess), std::move(onFail));
            return;
    }
}

void Feature::InitProcess(const FeaturesInitData&, FeatureSuccess, FeatureFail) {
    throw FeatureNotConnectedException(name_);
}

void Feature::Initialized() {
    if (initState_ != InitializeState::Initializing) return;
    initState_ = InitializeState::Initialized;
    GameCore::Logger::Log(name_, "Initialized");
}

void Feature::NotInitialized() {
    if (initState_ != InitializeState::Initializing) return;
    initState_ = InitializeState::NotInitialized;
    GameCore::Logger::Log(name_, "Not initialized");
}
