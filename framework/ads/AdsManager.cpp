#include "framework/ads/AdsManager.h"

#include <utility>

#include "foundation/core/JSONNodeExtension.h"
#include "framework/analytics/AnalyticsFeature.h"
#include "framework/core/FeatureStorageUtils.h"

namespace {

AnalyticsFeature* Tracker() { return FeatureStorageUtils::Get<AnalyticsFeature>(); }

std::string SourceOrUnknown(const std::string& source) { return source.empty() ? "unknown" : source; }

std::string ErrorText(int64_t code, const std::string& message) {
    return "Code: " + std::to_string(code) + "; Message: " + message;
}

// One show's answer: the first of success, skip or failure wins; nothing reaches the caller after it.
struct ShowOnce {
    bool ended = false;
    bool End() { return !std::exchange(ended, true); }
};

}  // namespace

AdsManager::AdsManager(const AdsSettings& settings, const std::string& defaultsConfig, const std::string& country)
    : defaults_(std::make_unique<AdsDefaults>(JSONNodeExtension::Parse(defaultsConfig), settings)) {
    nameBuffer_.reserve(Distribution::maxSupportedAdsCount);
    rewardedDistribution_ = defaults_->GetRewardedDistribution(country);
    interstitialDistribution_ = defaults_->GetInterstitialDistribution(country);
    // Only the rewarded distribution chooses the modules in use.
    modulesInUse_ = defaults_->GetModulesForDistribution(rewardedDistribution_);
    for (AdsNetModule* module : modulesInUse_) modulesByName_[module->Name()] = module;
    ActivateModules(modulesInUse_);
}

AdsManager::~AdsManager() {
    for (auto& [module, token] : readySubscriptions_) {
        if (auto* event = module->OnRewardedAdIsReady()) event->Remove(token);
    }
}

void AdsManager::ActivateModules(const std::vector<AdsNetModule*>& modules) {
    for (AdsNetModule* module : modules) {
        module->Activate();
        if (auto* max = dynamic_cast<ApplovinMAXModule*>(module)) {
            if (auto* event = max->OnRewardedAdIsReady()) {
                readySubscriptions_.emplace_back(max, event->Add([this](bool ready) { OnRewardedAdIsReadyChanged(ready); }));
            }
        }
    }
}

void AdsManager::OnRewardedAdIsReadyChanged(bool isReady) { DelegateUtils::SafeInvoke(OnRewardedAdIsReady, isReady); }

AdsNetModule* AdsManager::GetModuleByName(std::string_view name) const {
    auto it = modulesByName_.find(name);
    return it == modulesByName_.end() ? nullptr : it->second;
}

bool AdsManager::IsRewardedAdsAvailable() {
    if (rewardedDistribution_ == nullptr) return false;
    rewardedDistribution_->PrioritizeAds(nameBuffer_);
    for (std::string_view key : nameBuffer_) {
        AdsNetModule* module = GetModuleByName(key);
        if (module != nullptr && module->IsRewardedAvailable()) return true;
    }
    return false;
}

bool AdsManager::IsInterstitialAdsAvailable() {
    if (interstitialDistribution_ == nullptr) return false;
    interstitialDistribution_->PrioritizeAds(nameBuffer_);
    for (std::string_view key : nameBuffer_) {
        AdsNetModule* module = GetModuleByName(key);
        if (module != nullptr && module->IsInterstitialAvailable()) return true;
    }
    return false;
}

void AdsManager::ShowRewarded(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onSkip,
                              Block<> onClick, FailBlock onFail, const std::string& source) {
    if (auto* a = Tracker()) a->AdsRewRequest(SourceOrUnknown(source));
    if (rewardedDistribution_ == nullptr) {
        DelegateUtils::SafeInvoke(onFail, -1, kNoDistribution);
        if (auto* a = Tracker()) a->AdsRewError(kNoDistribution, "unknown");
        return;
    }
    rewardedDistribution_->PrioritizeAds(nameBuffer_);
    for (std::string_view name : nameBuffer_) {
        AdsNetModule* module = GetModuleByName(name);
        if (module == nullptr || !module->IsRewardedAvailable()) continue;
        std::string key(name);
        DelegateUtils::SafeInvoke(onPlatformSelected, key);
        if (auto* a = Tracker()) a->AdsRewStart(key);
        auto once = std::make_shared<ShowOnce>();
        module->ShowRewarded(
            [once, key, onSuccess] {
                if (!once->End()) return;
                DelegateUtils::SafeInvoke(onSuccess, key);
                if (auto* a = Tracker()) {
                    a->AdsRewView(key);
                    a->AdsView(key);
                }
            },
            [once, onSkip] {
                if (once->End()) DelegateUtils::SafeInvoke(onSkip);
            },
            [once, onClick] {
                if (!once->ended) DelegateUtils::SafeInvoke(onClick);
            },
            [once, key, onFail](int64_t code, const std::string& message) {
                if (!once->End()) return;
                DelegateUtils::SafeInvoke(onFail, code, message);
                if (auto* a = Tracker()) a->AdsRewError(ErrorText(code, message), key);
            });
        return;
    }
    DelegateUtils::SafeInvoke(onFail, -2, kNoAds);
    if (auto* a = Tracker()) a->AdsRewNo();
}

void AdsManager::ShowInterstitial(Block<std::string> onPlatformSelected, Block<std::string> onSuccess,
                                  Block<> onClick, FailBlock onFail, const std::string& source) {
    if (auto* a = Tracker()) a->AdsIntRequest(SourceOrUnknown(source));
    if (interstitialDistribution_ == nullptr) {
        DelegateUtils::SafeInvoke(onFail, -1, kNoDistribution);
        if (auto* a = Tracker()) a->AdsIntError(kNoDistribution, "unknown");
        return;
    }
    interstitialDistribution_->PrioritizeAds(nameBuffer_);
    for (std::string_view name : nameBuffer_) {
        AdsNetModule* module = GetModuleByName(name);
        if (module == nullptr || !module->IsInterstitialAvailable()) continue;
        std::string key(name);
        DelegateUtils::SafeInvoke(onPlatformSelected, key);
        if (auto* a = Tracker()) a->AdsIntStart(key);
        auto once = std::make_shared<ShowOnce>();
        module->ShowInterstitial(
            [once, key, onSuccess] {
                if (!once->End()) return;
                DelegateUtils::SafeInvoke(onSuccess, key);
                if (auto* a = Tracker()) {
                    a->AdsIntView(key);
                    a->AdsView(key);
                }
            },
            std::move(onClick),
            [once, key, onFail](int64_t code, const std::string& message) {
                if (!once->End()) return;
                DelegateUtils::SafeInvoke(onFail, code, message);
                if (auto* a = Tracker()) a->AdsIntError(ErrorText(code, message), key);
            });
        return;
    }
    DelegateUtils::SafeInvoke(onFail, -2, kNoAds);
    if (auto* a = Tracker()) a->AdsIntNo();
}

void AdsManager::OnAppPaused() {
    for (AdsNetModule* module : modulesInUse_) module->OnAppPaused();
}

void AdsManager::OnAppResumed() {
    for (AdsNetModule* module : modulesInUse_) module->OnAppResumed();
}
