/*
 * Reports itself ready at once during startup, then passes each vibration request to the active
 * platform vibrator while the switch is on. Saving writes that same switch and loading restores
 * it, so a loaded value governs the next request.
 */
#include "framework/vibration/VibrationFeature.h"

#include "foundation/core/JSONNodeExtension.h"
#include "platform/sdk/vibration/Vibrator.h"

VibrationFeature::VibrationFeature() : Feature(kPriority, kName) {}

VibrationFeature::~VibrationFeature() = default;

void VibrationFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

void VibrationFeature::Vibrate(int64_t milliseconds) {
    if (!enable_) return;
    // Looked up on each call rather than kept; a null vibrator is treated like a device without
    // one.
    auto* vibrator = sdk::vibration::Active();
    if (vibrator == nullptr || !vibrator->HasVibrator()) return;
    vibrator->Vibrate(milliseconds);
}

nlohmann::ordered_json VibrationFeature::GenerateSaveData() { return nlohmann::ordered_json{{"enbl", enable_}}; }

void VibrationFeature::PrepareFromLoad(const nlohmann::ordered_json& data) {
    if (data.is_null() || data.empty()) return;
    // A part without a readable "enbl" keeps the current switch rather than silencing the device.
    enable_ = JSONNodeExtension::GetBoolOrDefault(data, "enbl", enable_);
}
