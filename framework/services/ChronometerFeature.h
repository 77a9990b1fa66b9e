#pragma once

#include <cstdint>
#include <memory>

#include "framework/core/AppEvents.h"
#include "framework/core/BackendServices.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "framework/core/ICoreSaveable.h"

// The framework's feature over the trusted clock; every operation forwards to it.
class ChronometerFeature : public Feature,
                           public ICoreSaveable,
                           public IAppPauseListener,
                           public IAppResumeListener {
public:
    static constexpr int kPriority = 6;
    static constexpr const char* kName = "Chronometer Feature";

    ChronometerFeature(const ChronometerFeatureConfig& config, IAppEvents* appEvents, std::shared_ptr<ITimeModule> clock);
    ~ChronometerFeature() override;

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    int64_t ActualTime() const;
    int64_t SessionTime() const;
    int64_t OnlineTime() const;
    int64_t LastSaveTime() const;
    int64_t AfterResumeTime() const;
    int64_t TotalTime() const;
    // The running time the save and its cloud copy record.
    int64_t PlayedTime() const;
    bool IsValid() const;
    bool IsOffline() const;
    void CheckOffline(Block<> onSuccess);
    void ResetSessionTime();
    // The clock the app handed in (null without one): the game reads the trusted time through it.
    ITimeModule* Clock() const { return clock_.get(); }
    // The clock's update event (for features that wait for its confirmation); 0 without a clock.
    uint64_t AddChronometerUpdate(ITimeModule::UpdateHandler handler);
    void RemoveChronometerUpdate(uint64_t token);

    // ICoreSaveable "chrnmtr"
    std::string SaveKey() const override { return "chrnmtr"; }
    nlohmann::ordered_json GenerateSaveData() override;
    void PrepareFromLoad(const nlohmann::ordered_json& data) override;
    void LoadDataNotFinded() override {}

    int Priority() const override { return -10; }
    void OnAppPaused() override;
    void OnAppResumed() override;

private:
    void OnClockUpdate(const ChronometerEventArgs& args);

    ChronometerFeatureConfig config_;
    IAppEvents* appEvents_;
    std::shared_ptr<ITimeModule> clock_;
    FeatureSuccess pendingSuccess_;
    FeatureFail pendingFail_;
    uint64_t updateToken_ = 0;
    std::function<void(bool)> pauseHandler_;
};
