#pragma once

#include <cstdint>
#include <string>

#include "foundation/core/Delegates.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "framework/core/ICoreSaveable.h"

// Vibrates the device on request unless the player switched vibration off; the switch is kept in
// the save document under "vbr" as {"enbl": bool}.
class VibrationFeature : public Feature, public ICoreSaveable {
public:
    static constexpr int kPriority = 22;
    static constexpr const char* kName = "Vibration Feature";

    VibrationFeature();
    ~VibrationFeature() override;

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    bool Enable() const { return enable_; }
    void SetEnable(bool enable) { enable_ = enable; }
    // Nothing when switched off or when the device has no vibrator.
    void Vibrate(int64_t milliseconds);

    std::string SaveKey() const override { return "vbr"; }
    nlohmann::ordered_json GenerateSaveData() override;
    // A present, non-empty part sets the switch from "enbl"; anything else keeps it.
    void PrepareFromLoad(const nlohmann::ordered_json& data) override;
    void LoadDataNotFinded() override {}

private:
    bool enable_ = true;
};
