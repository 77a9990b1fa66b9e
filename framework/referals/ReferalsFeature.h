/*
 * Keeps the referral settings and service, and exposes the client that the service returns from
 * InitProcess.
 */
#pragma once

#include <memory>

#include "framework/core/BackendServices.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"

// Creates the referral client; gives it the analytics adapter when the game connects.
class ReferalsFeature : public Feature {
public:
    static constexpr int kPriority = 14;
    static constexpr const char* kName = "Referals Feature";

    ReferalsFeature(const ReferalsFeatureConfig& config, std::shared_ptr<IReferalsService> service);

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    // Null before InitProcess and when no service was given, so callers have to check it.
    IReferalsModule* Referals() const { return referals_; }

private:
    ReferalsFeatureConfig config_;
    // Kept as long as the feature, because referals_ is only a raw pointer obtained from it.
    std::shared_ptr<IReferalsService> service_;
    IReferalsModule* referals_ = nullptr;
};
