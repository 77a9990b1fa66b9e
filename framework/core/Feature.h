#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "foundation/core/Delegates.h"

struct FeaturesInitData;

// Success and failure callbacks of a feature's initialisation.
using FeatureSuccess = Block<>;
using FeatureFail = FailBlock;

// State of a feature and of the registry as a whole.
enum class InitializeState { NotInitialized = 0, Initializing = 1, Initialized = 2 };

// Set-up errors only: a feature class that forgot to provide its initialisation.
class FeatureNotConnectedException : public std::logic_error {
public:
    explicit FeatureNotConnectedException(const std::string& featureName) : std::logic_error(featureName) {}
};

// Base of every framework service. A feature is created once by the builder and lives until the
// process ends; start-up initialises it once through `Initialize`.
class Feature {
public:
    Feature(int priority, std::string name);
    virtual ~Feature();
    Feature(const Feature&) = delete;
    Feature& operator=(const Feature&) = delete;

    int Priority() const { return priority_; }
    const std::string& Name() const { return name_; }
    InitializeState InitState() const { return initState_; }

    // Absent other gives -1, else this priority minus the other's.
    virtual int CompareTo(const Feature* other) const;

    // Initialized: onSuccess at once. Initializing: ignored (no callback). NotInitialized: marks
    // Initializing and runs InitProcess, which must report exactly once.
    void Initialize(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail);

    // Each feature overrides it; it calls Initialized()/NotInitialized() before its callback.
    // The base throws FeatureNotConnectedException with the feature's name.
    virtual void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail);

protected:
    // Only from Initializing: marks Initialized and logs "Initialized" under the feature's name.
    void Initialized();
    // Only from Initializing: back to NotInitialized, logs "Not initialized".
    void NotInitialized();

private:
    int priority_;
    std::string name_;
    InitializeState initState_ = InitializeState::NotInitialized;
};

// Base of the optional features' settings.
struct FeatureConfig {
    bool enabled = true;
    bool Enabled() const { return enabled; }
};
