#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "framework/core/GameInterfaces.h"
#include "framework/core/ICoreSaveable.h"
#include "platform/engine/Ref.h"

class Alert;
class ChronometerFeature;
class CoreDefaultsFeature;
class OVRAFeature;
class SaveFeature;

struct RateState {
    bool gameConnected = false;  // not saved
    int64_t rateDate = -1;       // Unix seconds of the last rating, -1 for none
    int64_t lateDate = -1;       // Unix seconds of the last postponement, -1 for none

    nlohmann::ordered_json ToJson() const;
    // Missing keys read as 0.
    void ParseJson(const nlohmann::ordered_json& json);
};

namespace Rate::Analytics {
struct AnalyticsExtension {
    static constexpr const char* kEvent = "рейтилка";
    static constexpr const char* kValueKey = "оценка";
    static constexpr const char* kPostponed = "позже";
    // Posts the rating (-1: postponed) with the day and session flags.
    static void OnRate(IAnalyticsAdapter* adapter, int starsCount);
};
}  // namespace Rate::Analytics

// Asks the player for a store rating at a good moment and records each answer in the save
// document under "rt". A prompt is never queued twice: while one is queued or open, another
// request is ignored.
class RateFeature : public Feature, public ICoreSaveable {
public:
    static constexpr int kPriority = 12;
    static constexpr const char* kName = "Rate Feature";

    explicit RateFeature(const ::RateFeatureConfig* config);
    ~RateFeature() override;

    // Never fails.
    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;
    const ::RateFeatureConfig& RateFeatureConfig() const { return config_; }
    bool IsRatingEnabledOnOVRA() const;

    // Queues the rate alert when every rule allows it; true when it did.
    bool TryToOpenRate();
    // The rate alert's callbacks; starsCount is 1-based.
    void OnRateApp(int starsCount);
    void OnRatePostpone();
    void OnGameConnected();
    void CheckForRateReset();

    const RateState& State() const { return state_; }
    bool PromptPending() const { return !pendingPrompt_.expired(); }

    std::string SaveKey() const override { return "rt"; }
    nlohmann::ordered_json GenerateSaveData() override { return state_.ToJson(); }
    // A value that is not an object leaves the state as it is.
    void PrepareFromLoad(const nlohmann::ordered_json& data) override;
    void LoadDataNotFinded() override {}

private:
    int64_t Now() const;
    void SaveNow();

    ::RateFeatureConfig config_;
    RateState state_;
    OVRAFeature* ovra_ = nullptr;
    ChronometerFeature* chronometer_ = nullptr;
    CoreDefaultsFeature* coreDefaults_ = nullptr;
    SaveFeature* save_ = nullptr;
    IAnalyticsAdapter* analytics_ = nullptr;
    // The alert models stay alive while queued or shown, so an expired handle means none is.
    std::weak_ptr<Alert> pendingPrompt_;
    engine::Lifetime lifetime_;
};
