#pragma once

#include "framework/core/Feature.h"

// The forced-update gate: under a forced update it queues the update alert and never reports,
// so start-up stops here.
class AppUpdateFeature : public Feature {
public:
    static constexpr int kPriority = 11;
    static constexpr const char* kName = "AppUpdate Feature";

    AppUpdateFeature();
    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;
};
