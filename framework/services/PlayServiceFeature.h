#pragma once

#include <memory>

#include "framework/core/Feature.h"
#include "platform/engine/Ref.h"

namespace gameservices {
class IGameServices;
}

// Signs the local player in to the platform's game services before the save feature reads the cloud copy.
class PlayServiceFeature : public Feature {
public:
    static constexpr int kPriority = 24;
    static constexpr const char* kName = "Play service feature";

    // services: made the active provider; null keeps whatever provider is active.
    explicit PlayServiceFeature(std::shared_ptr<gameservices::IGameServices> services);

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

private:
    std::shared_ptr<gameservices::IGameServices> services_;
    // The sign-in may answer on a later frame, after the registry has gone.
    engine::Lifetime lifetime_;
};
