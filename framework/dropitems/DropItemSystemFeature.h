#pragma once

#include <string>

#include "foundation/core/Delegates.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "platform/engine/Ref.h"

class DropItemSystem;

// Finds the scene's drop-item system at start-up and hands it out.
class DropItemSystemFeature : public Feature {
public:
    static constexpr int kPriority = 17;
    static constexpr const char* kName = "DropItemSystem Feature";

    explicit DropItemSystemFeature(const DropItemSystemFeatureConfig& config);
    ~DropItemSystemFeature() override;

    // The first object with the configured tag that holds a system; none found is no failure.
    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;
    const DropItemSystemFeatureConfig& Config() const { return config_; }
    // The active system, or null (also once it was destroyed).
    DropItemSystem* System() const;

    // The registry's active system, or null.
    static DropItemSystem* Current();

private:
    DropItemSystemFeatureConfig config_;
    engine::Ref<DropItemSystem> system_;
    bool isActive_ = false;
};
