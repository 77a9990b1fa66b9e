#pragma once

#include <memory>
#include <string>

#include "foundation/core/Delegates.h"
#include "framework/ads/AdsManager.h"
#include "framework/core/AppEvents.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"

// The single entry for rewarded and interstitial adverts. What a show's caller gets:
//   onPlatformSelected(network) once a ready network was chosen, before its advert opens;
//   then exactly one of onSuccess(network) (rewarded: reward granted; interstitial: closed),
//   onSkip (rewarded closed without reward, or not ready at the moment of showing) or
//   onFail(code, message) (-1 no distribution, -2 no advert ready, or the SDK's code).
class AdsFeature : public Feature, public IAppPauseListener, public IAppResumeListener {
public:
    static constexpr int kPriority = 13;
    static constexpr const char* kName = "Ads Feature";

    AdsFeature(IAppEvents* appEvents, const AdsFeatureConfig& config);
    ~AdsFeature() override;

    // Builds the manager from the ads parameters file and the device country; never fails.
    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    void ShowRewarded(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onSkip,
                      Block<> onClick, FailBlock onFail, const std::string& source);
    void ShowInterstitial(Block<std::string> onPlatformSelected, Block<std::string> onSuccess, Block<> onClick,
                          FailBlock onFail, const std::string& source);
    // False before initialisation.
    bool IsRewardedAdsAvailable();
    bool IsInterstitialAdsAvailable();

    // Null before initialisation.
    AdsManager* Manager() const { return module_.get(); }

    int Priority() const override { return 3; }
    void OnAppPaused() override;
    void OnAppResumed() override;

private:
    IAppEvents* appEvents_;
    AdsFeatureConfig config_;
    std::unique_ptr<AdsManager> module_;
};
