#include "framework/ads/AdsFeature.h"

#include <utility>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/OVRAFeature.h"
#include "framework/services/OVRAFilesFeature.h"

AdsFeature::AdsFeature(IAppEvents* appEvents, const AdsFeatureConfig& config)
    : Feature(kPriority, kName), appEvents_(appEvents), config_(config) {}

AdsFeature::~AdsFeature() {
    if (appEvents_ != nullptr) {
        appEvents_->RemoveAppPauseListener(this);
        appEvents_->RemoveAppResumeListener(this);
    }
}

void AdsFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    std::string text;
    if (auto* files = FeatureStorageUtils::Get<OVRAFilesFeature>()) {
        text = files->TextByName(config_.paramsFileName);
    } else {
        FeatureStorageUtils::WarnAbsentOnce(Name(), OVRAFilesFeature::kName, "no ads parameters");
    }
    std::string country;
    if (auto* ovra = FeatureStorageUtils::Get<OVRAFeature>()) country = AdsDefaults::ToLowerInvariant(ovra->CurrentLocale());
    module_ = std::make_unique<AdsManager>(AdsSettings{config_.applovinSdkKey}, text, country);
    if (appEvents_ != nullptr) {
        appEvents_->AddAppPauseListener(this);
        appEvents_->AddAppResumeListener(this);
    }
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

void AdsFeature::ShowRewarded(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onSkip,
                              Block<> onClick, FailBlock onFail, const std::string& source) {
    if (!module_) {
        DelegateUtils::SafeInvoke(onFail, -1, AdsManager::kNoDistribution);
        return;
    }
    module_->ShowRewarded(std::move(onPlatformSelected), std::move(onSuccess), std::move(onSkip), std::move(onClick),
                          std::move(onFail), source);
}

void AdsFeature::ShowInterstitial(Block<std::string> onPlatformSelected, Block<std::string> onSuccess,
                                  Block<> onClick, FailBlock onFail, const std::string& source) {
    if (!module_) {
        DelegateUtils::SafeInvoke(onFail, -1, AdsManager::kNoDistribution);
        return;
    }
    module_->ShowInterstitial(std::move(onPlatformSelected), std::move(onSuccess), std::move(onClick),
                              std::move(onFail), source);
}

bool AdsFeature::IsRewardedAdsAvailable() { return module_ && module_->IsRewardedAdsAvailable(); }

bool AdsFeature::IsInterstitialAdsAvailable() { return module_ && module_->IsInterstitialAdsAvailable(); }

void AdsFeature::OnAppPaused() {
    if (module_) module_->OnAppPaused();
}

void AdsFeature::OnAppResumed() {
    if (module_) module_->OnAppResumed();
}
