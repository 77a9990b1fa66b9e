/*
 * Lets framework code use the clock through the ITimeModule interface without knowing the class
 * behind it. An adapter has no fields, so several of them share one clock and destroying one
 * leaves the clock running. Init comes first; a token from AddChronometerUpdate is what
 * RemoveChronometerUpdate needs later.
 */
#pragma once

#include "framework/core/BackendServices.h"

// The framework's view of the trusted clock: every call goes to TimeModule's static members.
class TimeModuleAdapter : public ITimeModule {
public:
    void Init(const TimeModuleParams& params) override;
    bool IsInitiated() const override;
    void Validate() override;
    uint64_t AddChronometerUpdate(UpdateHandler handler) override;
    void RemoveChronometerUpdate(uint64_t token) override;
    std::function<void(bool)> RequestPauseHandler() override;
    int64_t ActualTime() override;
    int64_t TotalTime() override;
    int64_t PlayedTime() override;
    int64_t SessionTime() override;
    int64_t AfterResumeTime() override;
    int64_t OnlineTime() override;
    int64_t LastSaveTime() override;
    int64_t TimeFromLastSave() override;
    bool IsValid() const override;
    bool IsOffline() const override;
    void CheckOffline(Block<> onSuccess) override;
    void ResetSessionTime() override;
    nlohmann::ordered_json ToJson() override;
    void FromJson(const nlohmann::ordered_json& json) override;
};
