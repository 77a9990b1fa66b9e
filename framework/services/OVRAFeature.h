#pragma once

#include <memory>

#include "framework/core/BackendServices.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "framework/core/ICoreSaveable.h"
#include "platform/engine/Ref.h"

// Starts the backend SDK and forwards a few of its operations.
class OVRAFeature : public Feature, public ICoreSaveable {
public:
    static constexpr int kPriority = 7;
    static constexpr const char* kName = "OVRA Feature";

    OVRAFeature(const OVRAFeatureConfig& config, std::shared_ptr<IOVRA> ovra);

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    bool NeedForceUpdate() const { return ovra_ && ovra_->NeedForceUpdate(); }
    std::string CurrentLocale() const { return ovra_ ? ovra_->CurrentLocale() : std::string(); }
    bool RatingEnabled() const { return ovra_ && ovra_->RatingEnabled(); }
    int64_t DayXTimestamp() const { return ovra_ ? ovra_->DayXTimestamp() : 0; }
    void SubscribeForBonusData(Block<const nlohmann::ordered_json&> onBonus);
    // Before the SDK has started: fails with -1.
    void SignUpPrivacyPolicy(const std::string& playerId, const std::string& countryCode,
                             Block<GDPRStatus> onSuccess, FailBlock onFail);

    std::string SaveKey() const override { return "ovraft"; }
    nlohmann::ordered_json GenerateSaveData() override;
    void PrepareFromLoad(const nlohmann::ordered_json& data) override;
    void LoadDataNotFinded() override {}

    const OVRAFeatureConfig& Config() const { return config_; }

private:
    OVRAFeatureConfig config_;
    std::shared_ptr<IOVRA> ovra_;
    // The SDK's start answers after a request, possibly after the registry has gone.
    engine::Lifetime lifetime_;
};
