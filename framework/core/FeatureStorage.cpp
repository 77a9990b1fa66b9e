/*
 * Initialises the features strictly one at a time: Step waits a frame on the host, starts one
 * feature, and that feature's success callback calls Step for the next. The init data and both
 * callbacks are kept in members for the whole run.
 */
#include "framework/core/FeatureStorage.h"

#include <utility>

FeatureStorage::FeatureStorage(std::vector<std::unique_ptr<Feature>> features) : features_(std::move(features)) {
    for (auto& feature : features_) {
        // Null entries are left out, so Step can use the view without checking.
        if (feature) view_.push_back(feature.get());
    }
}

void FeatureStorage::Initialize(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail,
                                IFeatureHost* host) {
    if (initState_ != InitializeState::NotInitialized || host == nullptr) return;
    initState_ = InitializeState::Initializing;
    host_ = host;
    initData_ = initData;
    onSuccess_ = std::move(onSuccess);
    onFail_ = std::move(onFail);
    ++run_;
    Step(0);
}

void FeatureStorage::Step(size_t index) {
    const uint64_t run = run_;
    host_->WaitOneFrame([this, index, run] {
        if (run != run_ || initState_ != InitializeState::Initializing) return;
        // With three features, Step(3) ends the run one frame after the last success; an empty
        // registry also completes after one frame.
        if (index >= view_.size()) {
            initState_ = InitializeState::Initialized;
            DelegateUtils::SafeInvoke(onSuccess_);
            return;
        }
        // Each callback acts once and only for the run and step that issued it.
        auto reported = std::make_shared<bool>(false);
        view_[index]->Initialize(
            initData_,
            [this, index, run, reported] {
                if (*reported || run != run_ || initState_ != InitializeState::Initializing) return;
                *reported = true;
                Step(index + 1);
            },
            [this, run, reported](int64_t code, const std::string& message) {
                if (*reported || run != run_ || initState_ != InitializeState::Initializing) return;
                *reported = true;
                // Reset before onFail so that a retry made from inside it is accepted; features
                // already initialised then succeed at once.
                initState_ = InitializeState::NotInitialized;
                DelegateUtils::SafeInvoke(onFail_, code, message);
            });
    });
}
