/*
 * Owns the single framework instance and drives start-up in two stages: waiting for the root's
 * resource caches, then handing over to the registry, which initialises the features. InternalInit
 * must come first; until then Initialize only warns and returns. Initialize prepares two failure
 * callbacks that differ only in the cause they report: WaitCache uses the installation one for
 * caches and passes the connection one to the registry. A retry from the error alert runs
 * Initialize from the top with the same data and completion callback.
 */
#include "framework/core/DOZA.h"

#include <utility>

#include "foundation/core/Logger.h"
#include "platform/engine/Paths.h"

std::unique_ptr<DOZA> DOZA::instance_;

namespace {
constexpr const char* kTag = "DOZA";
constexpr const char* kNoRoot = "Add 'GCBehaviour' component to your root Scene.";
}  // namespace

DOZA::DOZA(FrameworkRoot* behaviour, std::unique_ptr<FeatureStorage> features)
    : behaviour_(behaviour), features_(std::move(features)) {}

void DOZA::InternalInit(const GCConfig* config, FrameworkRoot* behaviour, const FeatureStorageFactory& build) {
    if (instance_) return;
    if (config == nullptr) throw NoGameCoreConfigException();
    if (behaviour == nullptr || !build) throw std::logic_error("DOZA needs its root component and a builder.");
    // The instance is stored only after the builder returns, so a builder that throws leaves
    // nothing behind, and Features() still gives null while it runs.
    auto features = build(*config, *behaviour);
    instance_.reset(new DOZA(behaviour, std::move(features)));
}

bool DOZA::IsInternalInitiated() { return instance_ != nullptr; }

FeatureStorage* DOZA::Features() {
    if (!instance_) {
        GameCore::Logger::Warning(kTag, kNoRoot);
        return nullptr;
    }
    return instance_->features_.get();
}

IAppEvents* DOZA::AppEvents() {
    if (!instance_) {
        GameCore::Logger::Warning(kTag, kNoRoot);
        return nullptr;
    }
    return instance_->behaviour_;
}

FrameworkRoot* DOZA::Behaviour() { return instance_ ? instance_->behaviour_ : nullptr; }

void DOZA::Reset() { instance_.reset(); }

void DOZA::Initialize(const FeaturesInitData& initData, Block<> onInitComplete) {
    if (!instance_) {
        GameCore::Logger::Warning(kTag, kNoRoot);
        return;
    }
    // Everything is captured by copy because the callbacks run frames after this call has
    // returned. The presenter is looked up only at failure time.
    const auto failWith = [initData, onInitComplete](InitErrorCause cause) {
        return FailBlock([initData, onInitComplete, cause](int64_t code, const std::string& message) {
            auto* presenter = instance_ ? instance_->features_->GetFeature<IInitErrorPresenter>() : nullptr;
            if (presenter != nullptr) {
                presenter->ShowInitError(code, cause, initData.alertsRoot,
                                         [initData, onInitComplete] { DOZA::Initialize(initData, onInitComplete); });
            } else {
                GameCore::Logger::Warning(kTag, "No alerts feature to show the start-up error: " + message);
            }
            DelegateUtils::SafeInvoke(initData.onError, code, message);
        });
    };
    // On a retry this starts again the caches that are not initialised yet, before WaitCache makes
    // its first check.
    instance_->behaviour_->LoadCache();
    WaitCache(initData, std::move(onInitComplete), failWith(InitErrorCause::Installation),
              failWith(InitErrorCause::Connection));
}

// Checked in the calling frame, then once per frame until the caches are ready or have failed.
void DOZA::WaitCache(FeaturesInitData initData, Block<> onInitComplete, FailBlock onCacheFail, FailBlock onFail) {
    if (!instance_) return;
    FrameworkRoot* root = instance_->behaviour_;
    if (root->IsCacheReady()) {
        instance_->features_->Initialize(initData, std::move(onInitComplete), std::move(onFail), root);
        return;
    }
    // Waits for the last cache even after one has failed, so the alert gets all the errors
    // together: with one failed and one still loading, polling goes on.
    if (root->IsAllCacheProcessed() && root->IsHasErrors()) {
        DelegateUtils::SafeInvoke(onCacheFail, -1, root->TakeErrors());
        return;
    }
    // The lambda is mutable so that the captures can be moved into the next frame's call; const
    // captures would be copied instead.
    root->WaitOneFrame([initData = std::move(initData), onInitComplete = std::move(onInitComplete),
                        onCacheFail = std::move(onCacheFail), onFail = std::move(onFail)]() mutable {
        WaitCache(std::move(initData), std::move(onInitComplete), std::move(onCacheFail), std::move(onFail));
    });
}

std::string DOZA::TemporaryDirectory() { return engine::Paths::CacheDir().string(); }
