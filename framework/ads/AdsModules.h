#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

// Base of the advert network modules. A module is enabled when its key is present in the ads
// parameters with a value other than null; it is activated at most once.
class AdsNetModule {
public:
    AdsNetModule(const nlohmann::ordered_json& node, std::string name);
    virtual ~AdsNetModule() = default;
    AdsNetModule(const AdsNetModule&) = delete;
    AdsNetModule& operator=(const AdsNetModule&) = delete;

    const std::string& Name() const { return name_; }
    bool Enabled() const { return enabled_; }
    bool Activated() const { return activated_; }
    void Activate();

    virtual bool IsRewardedAvailable() const = 0;
    virtual bool IsInterstitialAvailable() const = 0;
    virtual void ShowRewarded(Block<> onSuccess, Block<> onSkip, Block<> onClick, FailBlock onFail) = 0;
    virtual void ShowInterstitial(Block<> onSuccess, Block<> onClick, FailBlock onFail) = 0;
    virtual void ProcessActivate() = 0;
    virtual void OnAppPaused() {}
    virtual void OnAppResumed() {}

private:
    bool enabled_ = false;
    std::string name_;
    bool activated_ = false;
};

// A network without an SDK in this build: never has an advert ready. Asked to show anyway, it
// fails (code -1) so the caller still gets its one answer.
class PlaceholderAdsNetModule : public AdsNetModule {
public:
    using AdsNetModule::AdsNetModule;
    bool IsRewardedAvailable() const override { return false; }
    bool IsInterstitialAvailable() const override { return false; }
    void ShowRewarded(Block<>, Block<>, Block<>, FailBlock onFail) override { DelegateUtils::SafeInvoke(onFail); }
    void ShowInterstitial(Block<>, Block<>, FailBlock onFail) override { DelegateUtils::SafeInvoke(onFail); }
    void ProcessActivate() override {}
};

class UnityAdsNetModule : public PlaceholderAdsNetModule {
public:
    explicit UnityAdsNetModule(const nlohmann::ordered_json& node);
    std::string unityAndAdId;
};

class ApplovinAdsNetModule : public PlaceholderAdsNetModule {
public:
    ApplovinAdsNetModule(const nlohmann::ordered_json& node, std::string applovinKey);
    std::string applovinKey;
};

class FacebookdAdsNetModule : public PlaceholderAdsNetModule {
public:
    explicit FacebookdAdsNetModule(const nlohmann::ordered_json& node);
    std::string rewardedPlacementId;
    std::string interstitialPlacementId;
};

class IronSrcAdsNetModule : public PlaceholderAdsNetModule {
public:
    explicit IronSrcAdsNetModule(const nlohmann::ordered_json& node);
    std::string appKey;
};

class GoogleAdsNetModule : public PlaceholderAdsNetModule {
public:
    explicit GoogleAdsNetModule(const nlohmann::ordered_json& node);
    std::string appId;
    std::string rewardAdUnitId;
    std::string interstitialAdUnitId;
};

// Runs the ads mediation SDK on the hidden object "~~ApplovinMAX". Each show owns its
// callbacks: exactly one of success, skip or failure reaches it, once; SDK callbacks that
// arrive after that show ended (reload failures, a later show) never reach it.
class ApplovinMaxProcessor : public engine::Component {
public:
    void Init(std::string sdkKey, std::string rewardedKey, std::string interstitialKey);

    // Ready: shows it. Not ready (or another rewarded advert still open): onSkip.
    void ShowRewardedAd(Block<> onSuccess, Block<> onSkip, Block<> onClick, FailBlock onFail);
    // Without an interstitial unit: onFail (-1). Not ready: onFail (-1, "Interstitial is not ready").
    void ShowInterstitial(Block<> onSuccess, Block<> onClick, FailBlock onFail);

    bool IsRewardedReady() const;
    bool IsInterstitialReady() const;
    bool RewardedShowOpen() const { return rewardedShow_.has_value(); }
    bool InterstitialShowOpen() const { return interstitialShow_.has_value(); }

    void LoadRewardedAd();
    void LoadInterstitial();
    void TryToLoadRewardedAds();
    void TryToLoadInterstitialAds();

    void OnSdkInitialized();
    void OnRewardedAdLoadedEvent(const std::string& unitId);
    void OnRewardedAdFailedEvent(const std::string& unitId, int32_t code);
    void OnRewardedAdFailedToDisplayEvent(const std::string& unitId, int32_t code);
    void OnRewardedAdDisplayedEvent(const std::string& unitId);
    void OnRewardedAdClickedEvent(const std::string& unitId);
    void OnRewardedAdDismissedEvent(const std::string& unitId);
    void OnRewardedAdReceivedRewardEvent(const std::string& unitId);
    void OnInterstitialLoadedEvent(const std::string& unitId);
    void OnInterstitialFailedEvent(const std::string& unitId, int32_t code);
    void InterstitialFailedToDisplayEvent(const std::string& unitId, int32_t code);
    void OnInterstitialDismissedEvent(const std::string& unitId);

    Event<bool> OnRewardedAdIsReady;

    const std::string& MaxSdkKey() const { return maxSdkKey_; }
    const std::string& MaxRewardedKey() const { return maxRewardedKey_; }
    const std::string& MaxInterstitialKey() const { return maxInterstitialKey_; }

private:
    struct RewardedShow {
        Block<> onSuccess, onSkip, onClick;
        FailBlock onFail;
    };
    struct InterstitialShow {
        Block<> onSuccess;
        FailBlock onFail;
    };
    enum class RewardedEnd { Success, Skip, Fail };
    void EndRewarded(RewardedEnd how, int64_t code = 0, const std::string& message = {});
    void EndInterstitial(bool success, int64_t code = 0, const std::string& message = {});
    engine::Routine ReloadLater(bool rewarded);

    std::string maxSdkKey_;
    std::string maxRewardedKey_;
    std::string maxInterstitialKey_;
    std::optional<RewardedShow> rewardedShow_;
    std::optional<InterstitialShow> interstitialShow_;
    bool isReward_ = false;
};

// The mediation SDK's module, network key "applovin_max".
class ApplovinMAXModule : public AdsNetModule {
public:
    static constexpr const char* kProcessorObjectName = "~~ApplovinMAX";
    explicit ApplovinMAXModule(const nlohmann::ordered_json& node);
    // The processor's object goes with the module.
    ~ApplovinMAXModule() override;

    bool IsRewardedAvailable() const override;
    bool IsInterstitialAvailable() const override;
    void ShowRewarded(Block<> onSuccess, Block<> onSkip, Block<> onClick, FailBlock onFail) override;
    void ShowInterstitial(Block<> onSuccess, Block<> onClick, FailBlock onFail) override;
    void ProcessActivate() override;

    // The processor's readiness event; none before activation.
    Event<bool>* OnRewardedAdIsReady();
    ApplovinMaxProcessor* Processor() const { return processor_.Get(); }

    std::string sdkKey;
    std::string rewardedId;
    std::string interstitialId;

private:
    engine::Ref<ApplovinMaxProcessor> processor_;
};
