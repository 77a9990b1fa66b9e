#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/Delegates.h"
#include "framework/analytics/Analytics.h"
#include "framework/core/AppEvents.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "framework/core/GameInterfaces.h"

class ChronometerFeature;
class CoreDefaultsFeature;

// What the revenue report needs of a store item and of the store's answer.
struct AnalyticsShopItem {
    std::string iapName;  // the store's product id
};
struct AnalyticsPurchaseAnswer {
    bool fromAndroidStore = false;  // only the Android store's answers are reported as revenue
    std::string responseData;       // the store's purchase text (receipt)
    std::string signature;
};

// The analytics fan-out: every event, profile update, user id and app pause/resume/quit goes to
// each configured adapter in list order; it adds the common parameters and names the advert,
// purchase and daily hard-currency events.
class AnalyticsFeature : public Feature, public IAnalyticsAdapter, public IAppPauseListener, public IAppResumeListener, public IAppQuitListener {
public:
    static constexpr int kPriority = 21;
    static constexpr const char* kName = "Analytics Feature";
    static constexpr const char* countryKey = "country";
    static constexpr const char* platformKey = "platform";

    using AdapterList = std::vector<std::shared_ptr<Analytics>>;

    // The adapters named by the settings list.
    AnalyticsFeature(const AnalyticsFeatureConfig& config, IAppEvents* appEvents);
    // Adapters made in code (absent: no list at all).
    AnalyticsFeature(const AnalyticsFeatureConfig& config, IAppEvents* appEvents, std::optional<AdapterList> adapters);
    ~AnalyticsFeature() override;

    // Never fails.
    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    void SendEvent(const std::string& name);
    void SendEvent(const std::string& name, const AnalyticsParams& parameters);
    void SetUserProfileID(const std::string& id);
    const std::string& UserProfileID() const { return userProfileId_; }

    // The caller's data is copied, completed and sent; nothing is sent without adapters.
    void PostEvent(const std::string& eventName, const nlohmann::ordered_json& data, AdditionalProps additionalProps) override;
    // The same on event parameters, completed in place.
    void PostEvent(const std::string& eventName, AnalyticsParams& data, AdditionalProps additionalProps);
    void AddUserProfileCounter(const std::string& attributeKey, double delta) override;

    AnalyticsParams CreateDictionaryParameters(bool addBasicParametrs);
    // "player_id", then "config_version"; a key already present is logged and ends the step.
    virtual void AddBasicParameters(AnalyticsParams& parameters);
    // "day" (text), then "session" (64-bit integer); duplicates as above.
    void AddProps(AnalyticsParams& data, AdditionalProps additionalProps);

    void AdsRewRequest(const std::string& source);
    void AdsRewError(const std::string& error, const std::string& platform);
    void AdsRewNo();
    void AdsRewStart(const std::string& platform);
    void AdsRewView(const std::string& platform);
    void AdsView(const std::string& platform);
    void AdsIntRequest(const std::string& source);
    void AdsIntError(const std::string& error, const std::string& platform);
    void AdsIntNo();
    void AdsIntStart(const std::string& platform);
    void AdsIntView(const std::string& platform);

    void Purchase(const std::string& productId, double amount, const std::string& currentHardCurrency,
                  const std::string& typeOfPurchaser, const AnalyticsParams* additionalInformation,
                  const AnalyticsShopItem* shopItem, const AnalyticsPurchaseAnswer* answer);
    // Straight to the app-metrics SDK, not through the adapters.
    void SendKVAPurchaseEvent(const AnalyticsShopItem* shopItem, const AnalyticsPurchaseAnswer* answer, double amount);
    void DayHardCurrency(const std::string& day, const std::string& amount);

    std::string Day();
    std::string Session();
    std::string Country();

    // Null when the list is absent.
    const AdapterList* Adapters() const { return analytics_ ? &*analytics_ : nullptr; }

    int Priority() const override { return 4; }
    void OnAppPaused() override;
    void OnAppResumed() override;
    void OnAppQuit() override;

private:
    template <class F>
    void ForEach(F&& call);
    void SendAdsEvent(const char* name, AnalyticsParams parameters);
    bool TryAdd(AnalyticsParams& parameters, const std::string& key, sdk::analytics::ParamValue value);
    ChronometerFeature* Chronometer();
    CoreDefaultsFeature* CoreDefaults();
    IGameAdapter* GameAdapter();

    AnalyticsFeatureConfig config_;
    IAppEvents* appEvents_;
    std::optional<AdapterList> analytics_;
    std::string userProfileId_;
    ChronometerFeature* chronometerFeature_ = nullptr;
    CoreDefaultsFeature* coreDefaultsFeature_ = nullptr;
    IGameAdapter* gameAdapter_ = nullptr;
};
