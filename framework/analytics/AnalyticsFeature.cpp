/*
 * Builds analytics events and hands each one to the configured adapters, in list order, through
 * ForEach. The advert and store methods start from the basic parameters, add their own keys with
 * TryAdd and end in SendEvent; PostEvent completes data supplied by a caller and ends there too. A
 * refused key is logged but does not hold the event back. The player, session and day values come
 * from other features, which are looked up on first use and may be absent. App pause, resume and
 * quit reach the adapters once InitProcess has registered the listeners.
 */
#include "framework/analytics/AnalyticsFeature.h"

#include <utility>

#include "foundation/core/DateUtils.h"
#include "foundation/core/InvariantNumber.h"
#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFeature.h"

using sdk::analytics::EventParams;
using sdk::analytics::ParamValue;

// Builds the adapters from config.analytics, then shares the other constructor.
AnalyticsFeature::AnalyticsFeature(const AnalyticsFeatureConfig& config, IAppEvents* appEvents)
    : AnalyticsFeature(config, appEvents, MakeAnalyticsAdapters(config.analytics)) {}

// An absent list and an empty one both send nothing; they differ only in Adapters(), which returns
// null for the absent one.
AnalyticsFeature::AnalyticsFeature(const AnalyticsFeatureConfig& config, IAppEvents* appEvents,
                                   std::optional<AdapterList> adapters)
    : Feature(kPriority, kName), config_(config), appEvents_(appEvents), analytics_(std::move(adapters)) {}

// The app events hold plain pointers to this object, so it must leave all three lists before it
// goes. appEvents_ is not owned and has to outlive the feature. Removal is also fine when
// InitProcess never ran, since removing an unregistered listener just reports false.
AnalyticsFeature::~AnalyticsFeature() {
    if (appEvents_ != nullptr) {
        appEvents_->RemoveAppPauseListener(this);
        appEvents_->RemoveAppResumeListener(this);
        appEvents_->RemoveAppQuitListener(this);
    }
}

void AnalyticsFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    // Adapters are initialised before the listeners are registered, so a pause or resume can't
    // reach an adapter ahead of its Init.
    ForEach([](Analytics& a) { a.Init(); });
    Initialized();
    if (appEvents_ != nullptr) {
        // App events order their listeners by Priority(), which is 4 for this class; kPriority
        // (21) is what the Feature base receives.
        appEvents_->AddAppPauseListener(this);
        appEvents_->AddAppQuitListener(this);
        appEvents_->AddAppResumeListener(this);
    }
    DelegateUtils::SafeInvoke(onSuccess);
}

template <class F>
void AnalyticsFeature::ForEach(F&& call) {
    if (!analytics_) return;
    // A copy: an adapter call must not invalidate the walk.
    AdapterList adapters = *analytics_;
    // The copied shared pointers also keep each adapter alive until the walk ends, even if the
    // list changes meanwhile. Null entries are skipped.
    for (const auto& adapter : adapters) {
        if (adapter) call(*adapter);
    }
}

void AnalyticsFeature::SendEvent(const std::string& name) {
    ForEach([&](Analytics& a) { a.SendEvent(name); });
}

void AnalyticsFeature::SendEvent(const std::string& name, const AnalyticsParams& parameters) {
    ForEach([&](Analytics& a) { a.SendEvent(name, parameters); });
}

void AnalyticsFeature::SetUserProfileID(const std::string& id) {
    // Stored even when there are no adapters, so UserProfileID() still answers.
    userProfileId_ = id;
    ForEach([&](Analytics& a) { a.SetUserProfileID(id); });
}

void AnalyticsFeature::AddUserProfileCounter(const std::string& attributeKey, double delta) {
    ForEach([&](Analytics& a) { a.AddCounterToUserProfile(attributeKey, delta); });
}

void AnalyticsFeature::OnAppPaused() {
    ForEach([](Analytics& a) { a.ReportUserProfile(); });
}

void AnalyticsFeature::OnAppQuit() {
    ForEach([](Analytics& a) { a.ReportUserProfile(); });
}

void AnalyticsFeature::OnAppResumed() {
    ForEach([](Analytics& a) { a.ResumeApp(); });
}

void AnalyticsFeature::PostEvent(const std::string& eventName, const nlohmann::ordered_json& data,
                                 AdditionalProps additionalProps) {
    // Leaves before the JSON is converted, as nobody would receive the result.
    if (!analytics_ || analytics_->empty()) return;
    AnalyticsParams params = ParamsFromJson(data);
    PostEvent(eventName, params, additionalProps);
}

void AnalyticsFeature::PostEvent(const std::string& eventName, AnalyticsParams& data, AdditionalProps additionalProps) {
    if (!analytics_ || analytics_->empty()) return;
    // The caller's keys are already in data, so on a clash the added one is refused: a caller's
    // own "player_id" is logged as a duplicate and "config_version" is then left out too. Because
    // data is changed in place, posting the same object twice runs into the same clash.
    AddBasicParameters(data);
    AddProps(data, additionalProps);
    SendEvent(eventName, data);
}

// Returns false after logging a refused key. AddBasicParameters and AddProps use the result to
// stop early; the advert and store methods ignore it and carry on with their next key.
bool AnalyticsFeature::TryAdd(AnalyticsParams& parameters, const std::string& key, ParamValue value) {
    if (parameters.Add(key, std::move(value))) return true;
    GameCore::Logger::Log(Name(), "An item with the same key has already been added. Key: " + key);
    return false;
}

AnalyticsParams AnalyticsFeature::CreateDictionaryParameters(bool addBasicParametrs) {
    AnalyticsParams parameters;
    if (addBasicParametrs) AddBasicParameters(parameters);
    return parameters;
}

void AnalyticsFeature::AddBasicParameters(AnalyticsParams& parameters) {
    // Without a game adapter the event goes out with no basic parameters rather than being
    // dropped.
    IGameAdapter* game = GameAdapter();
    if (game == nullptr) return;
    // A missing player id is not a failure: "config_version" is still added. Only a refused
    // "player_id" ends the step.
    if (auto playerId = game->PlayerId()) {
        if (!TryAdd(parameters, "player_id", *playerId)) return;
    }
    TryAdd(parameters, "config_version", game->ConfigVersion());
}

void AnalyticsFeature::AddProps(AnalyticsParams& data, AdditionalProps additionalProps) {
    // A refused "day" also skips "session".
    if (additionalProps.day && !TryAdd(data, "day", Day())) return;
    if (additionalProps.currentSession) {
        auto* core = CoreDefaults();
        // Sent as an integer, while Purchase sends the same count as text through Session(): after
        // three sessions, 3 here and "3" there. Without the core feature the count is 0.
        TryAdd(data, "session", static_cast<int64_t>(core != nullptr ? core->SessionsCount() : 0));
    }
}

// ---- derived values and cached lookups

ChronometerFeature* AnalyticsFeature::Chronometer() {
    // Only a found feature is cached. A null result is looked up again at the next call, so a
    // feature that appears later is still picked up. CoreDefaults() works the same way.
    if (chronometerFeature_ == nullptr) chronometerFeature_ = FeatureStorageUtils::Get<ChronometerFeature>();
    return chronometerFeature_;
}

CoreDefaultsFeature* AnalyticsFeature::CoreDefaults() {
    if (coreDefaultsFeature_ == nullptr) coreDefaultsFeature_ = FeatureStorageUtils::Get<CoreDefaultsFeature>();
    return coreDefaultsFeature_;
}

IGameAdapter* AnalyticsFeature::GameAdapter() {
    // The adapter may be missing until the game connects, so null is never kept. Once found, the
    // pointer is reused for the life of this feature.
    if (gameAdapter_ == nullptr) {
        if (auto* core = CoreDefaults()) gameAdapter_ = core->GameAdapter();
    }
    return gameAdapter_;
}

// A missing chronometer counts as a total time of 0 seconds.
std::string AnalyticsFeature::Day() {
    auto* clock = Chronometer();
    return std::to_string(DateUtils::SecondsToFullDays(clock != nullptr ? clock->TotalTime() : 0));
}

std::string AnalyticsFeature::Session() {
    auto* core = CoreDefaults();
    return std::to_string(core != nullptr ? core->SessionsCount() : 0);
}

// The "country" parameter carries the current locale reported by OVRAFeature. It is read anew for
// each event, and is empty text when that feature is absent, so the key is still sent.
std::string AnalyticsFeature::Country() {
    auto* ovra = FeatureStorageUtils::Get<OVRAFeature>();
    return ovra != nullptr ? ovra->CurrentLocale() : std::string();
}

// ---- advert events

void AnalyticsFeature::SendAdsEvent(const char* name, AnalyticsParams parameters) { SendEvent(name, parameters); }

// Requests carry the source that asked for the advert, with neither country nor platform.
void AnalyticsFeature::AdsRewRequest(const std::string& source) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, "source", source);
    SendAdsEvent("ads_rew_request", std::move(p));
}

void AnalyticsFeature::AdsRewError(const std::string& error, const std::string& platform) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, "error", error);
    TryAdd(p, countryKey, Country());
    TryAdd(p, platformKey, platform);
    SendAdsEvent("ads_rew_error", std::move(p));
}

// No platform is passed in here, so only the country joins the basic parameters.
void AnalyticsFeature::AdsRewNo() {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, countryKey, Country());
    SendAdsEvent("ads_rew_no", std::move(p));
}

void AnalyticsFeature::AdsRewStart(const std::string& platform) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, platformKey, platform);
    TryAdd(p, countryKey, Country());
    SendAdsEvent("ads_rew_start", std::move(p));
}

void AnalyticsFeature::AdsRewView(const std::string& platform) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, platformKey, platform);
    TryAdd(p, countryKey, Country());
    SendAdsEvent("ads_rew_view", std::move(p));
}

// Uses the plain "ads_view" name, separate from the "ads_rew_view" and "ads_int_view" events.
void AnalyticsFeature::AdsView(const std::string& platform) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, platformKey, platform);
    TryAdd(p, countryKey, Country());
    SendAdsEvent("ads_view", std::move(p));
}

// The "ads_int_" methods mirror the "ads_rew_" ones key for key; a parameter added to one family
// has to be added to the other to keep them comparable.
void AnalyticsFeature::AdsIntRequest(const std::string& source) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, "source", source);
    SendAdsEvent("ads_int_request", std::move(p));
}

void AnalyticsFeature::AdsIntError(const std::string& error, const std::string& platform) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, "error", error);
    TryAdd(p, countryKey, Country());
    TryAdd(p, platformKey, platform);
    SendAdsEvent("ads_int_error", std::move(p));
}

void AnalyticsFeature::AdsIntNo() {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, countryKey, Country());
    SendAdsEvent("ads_int_no", std::move(p));
}

void AnalyticsFeature::AdsIntStart(const std::string& platform) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, platformKey, platform);
    TryAdd(p, countryKey, Country());
    SendAdsEvent("ads_int_start", std::move(p));
}

void AnalyticsFeature::AdsIntView(const std::string& platform) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, platformKey, platform);
    TryAdd(p, countryKey, Country());
    SendAdsEvent("ads_int_view", std::move(p));
}

// ---- store events

void AnalyticsFeature::Purchase(const std::string& productId, double amount, const std::string& currentHardCurrency,
                                const std::string& typeOfPurchaser, const AnalyticsParams* additionalInformation,
                                const AnalyticsShopItem* shopItem, const AnalyticsPurchaseAnswer* answer) {
    auto p = CreateDictionaryParameters(true);
    TryAdd(p, "product_id", productId);
    // The event gets the formatted amount, while the revenue report below gets the raw double.
    TryAdd(p, "amount", InvariantNumber::FormatDouble(amount));
    TryAdd(p, "day", Day());
    TryAdd(p, "session", Session());
    TryAdd(p, "current_hard_currency", currentHardCurrency);
    TryAdd(p, "type_of_purchaser", typeOfPurchaser);
    if (additionalInformation != nullptr) {
        // Added last, so extra information can't take the place of a standard key: an extra "day"
        // is refused and logged, and the loop goes on with the next entry.
        for (const auto& [key, value] : *additionalInformation) TryAdd(p, key, value);
    }
    SendEvent("purchase", p);
    // The event above is sent for every purchase; this second report applies its own conditions
    // and may do nothing.
    SendKVAPurchaseEvent(shopItem, answer, amount);
}

void AnalyticsFeature::SendKVAPurchaseEvent(const AnalyticsShopItem* shopItem, const AnalyticsPurchaseAnswer* answer,
                                            double amount) {
    // Both pointers may be null, which simply means there is no revenue to report.
    if (shopItem == nullptr || answer == nullptr || !answer->fromAndroidStore) return;
    auto sdk = sdk::analytics::Active().appMetrics;
    if (!sdk) return;
    sdk::analytics::Revenue revenue;
    // The amount is reported as US dollars without conversion, and with a quantity of 1 it is the
    // whole price.
    revenue.price = amount;
    revenue.currency = "USD";
    revenue.quantity = 1;
    revenue.productId = shopItem->iapName;
    // Receipt and signature are passed on exactly as they stand in the answer.
    revenue.receiptData = answer->responseData;
    revenue.receiptSignature = answer->signature;
    // The payload is JSON text: {"source":"Google Play"}.
    revenue.payload = nlohmann::ordered_json{{"source", "Google Play"}}.dump();
    sdk->ReportRevenue(revenue);
}

void AnalyticsFeature::DayHardCurrency(const std::string& day, const std::string& amount) {
    auto p = CreateDictionaryParameters(true);
    // The day itself is the key and its value is a nested set: day "3" with amount "150" gives
    // "3": {"amount": "150"}. A day text equal to a basic key would be refused.
    TryAdd(p, day, EventParams{{"amount", amount}});
    SendEvent("day_hard_currency", p);
}
