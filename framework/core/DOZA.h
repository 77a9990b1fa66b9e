#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "foundation/core/Delegates.h"
#include "framework/core/AlertsRoot.h"
#include "framework/core/FeatureStorage.h"
#include "framework/core/FrameworkRoot.h"
#include "framework/core/GCConfig.h"

// Set-up error: the root has no settings asset.
class NoGameCoreConfigException : public std::logic_error {
public:
    NoGameCoreConfigException() : std::logic_error("Set the GCSettings to GCBehaviour object.") {}
};

// Shows the start-up error alert (code appended when not 0) whose button runs `retry`.
// Implemented by the alerts feature; DOZA finds it in the registry. A failure can come before
// the alerts feature has initialised (a resource cache), so the start-up's root comes along.
// What a start-up failure came from, so its text blames the right thing: the app's own files (the
// resource caches, the bundles, the settings) or a request that did not get through.
enum class InitErrorCause { Installation, Connection };

class IInitErrorPresenter {
public:
    virtual ~IInitErrorPresenter() = default;
    virtual void ShowInitError(int64_t code, InitErrorCause cause, const AlertsRoot& root, Block<> retry) = 0;
};

// Builds the registry from the settings; the builder of the start-up folder.
using FeatureStorageFactory = std::function<std::unique_ptr<FeatureStorage>(const GCConfig& config, IAppEvents& appEvents)>;

// The single framework object: the registry and the root.
class DOZA {
public:
    // Nothing when the instance exists. A null config throws NoGameCoreConfigException and builds nothing.
    static void InternalInit(const GCConfig* config, FrameworkRoot* behaviour, const FeatureStorageFactory& build);
    static bool IsInternalInitiated();
    // Null (with the warning "Add 'GCBehaviour' component to your root Scene.") without an instance.
    static FeatureStorage* Features();
    static IAppEvents* AppEvents();
    static FrameworkRoot* Behaviour();
    // The engine's temporary cache folder.
    static std::string TemporaryDirectory();
    // Waits for the resource caches, then initialises the features; every failure shows the
    // start-up error alert whose button calls Initialize again.
    static void Initialize(const FeaturesInitData& initData, Block<> onInitComplete);

    // Drops the instance; for tests and process teardown only.
    static void Reset();

private:
    DOZA(FrameworkRoot* behaviour, std::unique_ptr<FeatureStorage> features);
    // The caches' failure is the installation's; a feature's is its request's.
    static void WaitCache(FeaturesInitData initData, Block<> onInitComplete, FailBlock onCacheFail, FailBlock onFail);

    FrameworkRoot* behaviour_;
    std::unique_ptr<FeatureStorage> features_;
    static std::unique_ptr<DOZA> instance_;
};
