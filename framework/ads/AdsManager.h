#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/core/Delegates.h"
#include "framework/ads/AdsDefaults.h"

// Picks the country's distributions, activates the modules the rewarded one allows and, per
// show, tries them in a freshly randomised priority order until one has an advert ready.
// Every show reaches its caller with exactly one of success, skip or failure.
class AdsManager {
public:
    static constexpr const char* kNoDistribution = "No distribution for show";
    static constexpr const char* kNoAds = "No ads for show";

    AdsManager(const AdsSettings& settings, const std::string& defaultsConfig, const std::string& country);
    ~AdsManager();
    AdsManager(const AdsManager&) = delete;
    AdsManager& operator=(const AdsManager&) = delete;

    void ShowRewarded(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onSkip,
                      Block<> onClick, FailBlock onFail, const std::string& source);
    void ShowInterstitial(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onClick,
                          FailBlock onFail, const std::string& source);
    // Polled every frame: allocates nothing.
    bool IsRewardedAdsAvailable();
    bool IsInterstitialAdsAvailable();
    void OnAppPaused();
    void OnAppResumed();

    // The module in use under that key, or null.
    AdsNetModule* GetModuleByName(std::string_view name) const;
    void ActivateModules(const std::vector<AdsNetModule*>& modules);
    void OnRewardedAdIsReadyChanged(bool isReady);

    Event<bool> OnRewardedAdIsReady;

    const AdsDefaults& Defaults() const { return *defaults_; }
    const Distribution* RewardedDistribution() const { return rewardedDistribution_; }
    const Distribution* InterstitialDistribution() const { return interstitialDistribution_; }
    const std::vector<AdsNetModule*>& ModulesInUse() const { return modulesInUse_; }

private:
    std::unique_ptr<AdsDefaults> defaults_;
    std::map<std::string, AdsNetModule*, std::less<>> modulesByName_;
    std::vector<AdsNetModule*> modulesInUse_;
    Distribution* rewardedDistribution_ = nullptr;
    Distribution* interstitialDistribution_ = nullptr;
    std::vector<std::string_view> nameBuffer_;
    std::vector<std::pair<ApplovinMAXModule*, Event<bool>::Token>> readySubscriptions_;
};
