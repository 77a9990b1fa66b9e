/*
 * Declares the feature that holds the app's configured links, the session count and the game's two
 * adapters. CoreParams is parsed from JSON at initialisation, CoreState carries the session data,
 * and the getters hand out references or pointers into the feature rather than copies. Adapter
 * getters return null until ConnectWithGame has stored something, so callers that may run earlier
 * have to check.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/Delegates.h"
#include "framework/core/AppEvents.h"
#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"
#include "framework/core/GameInterfaces.h"
#include "framework/core/ICoreSaveable.h"
#include "foundation/intents/NativeUtils.h"

// A forward declaration is enough because the class holds only a pointer to the clock.
class ChronometerFeature;

// The app's links and consent countries from "core_defaults.json".
struct CoreParams {
    // In the optional members, no value means that the key was absent or null; an empty text is a
    // real value.
    std::optional<std::string> appStoreLink;
    // FromJson sets only appId here, from the store link; the other members keep their defaults.
    RateData rateData;
    std::optional<std::string> devStoreId;
    std::optional<std::string> privacyUrl;
    std::optional<std::string> termsUrl;
    std::optional<std::string> privacyPartnersUrl;
    std::optional<std::string> supportMail;
    std::optional<std::string> supportMailSubject;
    std::optional<std::string> vkSupportLink;
    std::optional<std::string> shareLink;
    std::optional<std::string> shareLinkRu;
    // Compared directly with a difference of two clock times, so it must use the clock's unit. At
    // 0, any positive gap starts a new session.
    int64_t sessionOfflineTime = 0;
    std::optional<std::vector<std::string>> countries;

    // A value that is not a JSON object leaves every default.
    static CoreParams FromJson(const nlohmann::ordered_json& json);
};

// Only the count and the start version go into the save record. The count starts at 1, so the
// running session is included when there is no record.
struct CoreState {
    int64_t sessionCount = 1;
    std::string startVersion;
    // The save time noted at a resume while the clock was not yet valid, used when validation
    // arrives.
    int64_t saveTime = 0;
};

// What every feature knows about the app and its player, and the game's connection point.
class CoreDefaultsFeature : public Feature, public ICoreSaveable, public IAppResumeListener {
public:
    static constexpr int kPriority = 9;
    static constexpr const char* kName = "CoreDefaults Feature";

    CoreDefaultsFeature(const CoreDefaultsFeatureConfig* config, IAppEvents* appEvents, std::string appVersion);
    ~CoreDefaultsFeature() override;

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    // Once, at the end of start-up; a second or null adapter is refused with a warning.
    void ConnectWithGame(IGameAdapter* gameAdapter, IAnalyticsAdapter* analyticsAdapter);
    // Run once when the game connects; handlers added later never run.
    Event<>& OnGameConnectedToCore() { return onGameConnectedToCore_; }

    // The references returned by these getters point into this feature, so they must not be kept
    // longer than it lives.
    const nlohmann::ordered_json& SoftCurrencyIconPack() const { return config_.softCurrencyIconPack; }
    const nlohmann::ordered_json& HardCurrencyIconPack() const { return config_.hardCurrencyIconPack; }
    const nlohmann::ordered_json& ScoreIconPack() const { return config_.scoreIconPack; }
    const nlohmann::ordered_json& SubscriptionSprites() const { return config_.subscriptionSprites; }
    const std::optional<std::string>& AppStoreLink() const { return params_.appStoreLink; }
    // The leading colons are needed because the method has the same name as its return type and
    // hides it inside the class.
    const ::RateData& RateData() const { return params_.rateData; }
    const std::optional<std::string>& DevStoreId() const { return params_.devStoreId; }
    const std::optional<std::string>& PrivacyUrl() const { return params_.privacyUrl; }
    const std::optional<std::string>& TermsUrl() const { return params_.termsUrl; }
    const std::optional<std::string>& VkSupportLink() const { return params_.vkSupportLink; }
    const std::optional<std::string>& SupportMail() const { return params_.supportMail; }
    const std::optional<std::string>& SupportMailSubject() const { return params_.supportMailSubject; }
    const std::optional<std::vector<std::string>>& Countries() const { return params_.countries; }
    const ::CoreParams& Params() const { return params_; }
    int64_t SessionsCount() const { return state_.sessionCount; }
    IGameAdapter* GameAdapter() const { return gameAdapter_; }
    IAnalyticsAdapter* AnalyticsAdapter() const { return analyticsAdapter_; }
    // The game's player id; empty before the game connects.
    std::string PlayerId() const;

    std::string SaveKey() const override { return "crdfts"; }
    nlohmann::ordered_json GenerateSaveData() override;
    void PrepareFromLoad(const nlohmann::ordered_json& data) override;
    void LoadDataNotFinded() override {}

    int Priority() const override { return 2; }
    void OnAppResumed() override;

private:
    void CheckNewSession(int64_t lastSaveTime);
    std::string StartVersionText() const;

    // A copy of the constructor's argument, left at its defaults when that was null.
    CoreDefaultsFeatureConfig config_;
    // Not owned and may be null; otherwise it has to outlive this feature, whose destructor
    // unregisters from it.
    IAppEvents* appEvents_;
    std::string appVersion_;
    ChronometerFeature* chronometer_ = nullptr;
    CoreParams params_;
    CoreState state_;
    IGameAdapter* gameAdapter_ = nullptr;
    IAnalyticsAdapter* analyticsAdapter_ = nullptr;
    // Kept apart from the adapter pointers, since a connection with a null adapter still counts.
    bool gameConnected_ = false;
    Event<> onGameConnectedToCore_;
    // 0 means that no handler is waiting for the clock to become valid.
    uint64_t clockToken_ = 0;
};
