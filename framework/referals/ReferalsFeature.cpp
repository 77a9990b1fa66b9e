/*
 * Reads the referral parameters, starts the client through the given service and passes it the
 * analytics adapter once the game connects. Without a service there is no client, and without the
 * core defaults only the analytics are lost; initialization reports success either way.
 */
#include "framework/referals/ReferalsFeature.h"

#include <utility>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/services/ConfigText.h"

ReferalsFeature::ReferalsFeature(const ReferalsFeatureConfig& config, std::shared_ptr<IReferalsService> service)
    : Feature(kPriority, kName), config_(config), service_(std::move(service)) {}

void ReferalsFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    auto parameters = ReferalsParameters::FromJson(ReadConfigJson(Name(), config_.paramsFileName));
    if (service_) referals_ = service_->Init(parameters, config_.secret, config_.answerWord);
    if (auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>()) {
        core->OnGameConnectedToCore().Add([this, core] {
            // The adapter is asked for when the event fires, not during initialization.
            if (referals_ != nullptr) referals_->SetAnalytics(core->AnalyticsAdapter());
        });
    } else {
        FeatureStorageUtils::WarnAbsentOnce(Name(), CoreDefaultsFeature::kName, "the referrals get no analytics");
    }
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}
