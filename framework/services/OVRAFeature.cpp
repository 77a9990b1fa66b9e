/*
 * Starts the backend SDK, turns its answer into the feature's own result and forwards a few calls
 * to it. A start that fails for want of a connection may still be reported as success. The
 * forwarders check for a null SDK first, so the feature can be used without one.
 */
#include "framework/services/OVRAFeature.h"

#include <utility>

OVRAFeature::OVRAFeature(const OVRAFeatureConfig& config, std::shared_ptr<IOVRA> ovra)
    : Feature(kPriority, kName), config_(config), ovra_(std::move(ovra)) {}

void OVRAFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail onFail) {
    if (!ovra_) {
        NotInitialized();
        DelegateUtils::SafeInvoke(onFail, -1, "-1: There is no backend SDK in this build.");
        return;
    }
    // The SDK receives the address of the feature's own copy of the settings, so that pointer is
    // valid only while the feature lives. The failure callback also captures onSuccess because it
    // can end in success.
    ovra_->Start(
        &config_.ovraConfiguration,
        engine::Guarded(lifetime_,
                        [this, onSuccess] {
                            Initialized();
                            DelegateUtils::SafeInvoke(onSuccess);
                        }),
        engine::Guarded(lifetime_, [this, onSuccess, onFail](int64_t code, const std::string& message) {
            // No connection while the settings allow working without one still counts as started.
            if (ovra_->NoInternetConection()) {
                Initialized();
                DelegateUtils::SafeInvoke(onSuccess);
                return;
            }
            // A code of 5 with the message "timeout" reaches the caller as 5 and "5: timeout".
            NotInitialized();
            DelegateUtils::SafeInvoke(onFail, code, std::to_string(code) + ": " + message);
        }));
}

void OVRAFeature::SubscribeForBonusData(Block<const nlohmann::ordered_json&> onBonus) {
    if (ovra_) ovra_->SubscribeForBonusData(std::move(onBonus));
}

void OVRAFeature::SignUpPrivacyPolicy(const std::string& playerId, const std::string& countryCode,
                                      Block<GDPRStatus> onSuccess, FailBlock onFail) {
    if (!ovra_ || !ovra_->IsStarted()) {
        // The caller waits for one of its callbacks; silence would hold the consent check forever.
        DelegateUtils::SafeInvoke(onFail, -1, "The backend SDK is not started.");
        return;
    }
    ovra_->SignUpPrivacyPolicy(playerId, countryCode, std::move(onSuccess), std::move(onFail));
}

// Without an SDK the saved value is JSON null.
nlohmann::ordered_json OVRAFeature::GenerateSaveData() { return ovra_ ? ovra_->ToJson() : nullptr; }

void OVRAFeature::PrepareFromLoad(const nlohmann::ordered_json& data) {
    if (ovra_) ovra_->FromJson(data);
}
