/*
 * Passes analytics events and user data to outside SDKs through one adapter class per service.
 * MakeAnalyticsAdapters creates the adapters named in the settings, and ParamsFromJson turns JSON
 * into the parameters their SendEvent takes. The app-metrics adapter keeps the SDK it finds in
 * Init, while the other two look theirs up on each call. Where an SDK is absent, calls to it are
 * skipped silently.
 */
#include "framework/analytics/Analytics.h"

#include "foundation/core/Logger.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/core/FeatureStorageUtils.h"

using sdk::analytics::EventParams;
using sdk::analytics::ParamValue;

namespace {
constexpr const char* kTag = "Analytics Feature";

// Text built in memory may hold broken UTF-8; a strict dump would throw into the caller's frame.
std::string DumpLenient(const nlohmann::ordered_json& value) {
    // An indent of -1 keeps the text on one line, and the replace handler puts U+FFFD in place of
    // invalid bytes.
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

// A failed lookup isn't remembered, so a call made before the core defaults exist returns null and
// a later one tries again.
IGameAdapter* Analytics::GameAdapter() {
    if (gameAdapter_ == nullptr) {
        if (auto* core = FeatureStorageUtils::Get<CoreDefaultsFeature>()) gameAdapter_ = core->GameAdapter();
    }
    return gameAdapter_;
}

// ---- app metrics

void AppMetricaAnalytics::Init() {
    // Until this runs both members are empty and the adapter's other methods do nothing. Running
    // it again starts an empty profile and loses the attributes collected so far.
    profile_.emplace();
    sdk_ = sdk::analytics::Active().appMetrics;
}

void AppMetricaAnalytics::SendEvent(const std::string& name, const AnalyticsParams& parameters) {
    if (sdk_) sdk_->ReportEvent(name, parameters);
}

void AppMetricaAnalytics::SendEvent(const std::string& name) {
    if (sdk_) sdk_->ReportEvent(name);
}

// Changes the local profile only, as the three methods below do; the values go out with
// ReportUserProfile. They are collected even when no SDK was found.
void AppMetricaAnalytics::AddNumberToUserProfile(const std::string& key, double value) {
    if (profile_) profile_->SetNumber(key, value);
}

void AppMetricaAnalytics::AddStringToUserProfile(const std::string& key, const std::string& value) {
    if (profile_) profile_->SetText(key, value);
}

void AppMetricaAnalytics::AddBoolToUserProfile(const std::string& key, bool value) {
    if (profile_) profile_->SetBool(key, value);
}

void AppMetricaAnalytics::AddCounterToUserProfile(const std::string& key, double value) {
    if (profile_) profile_->AddCounter(key, value);
}

// The profile isn't reset here, so the next report starts from the attributes already collected.
void AppMetricaAnalytics::ReportUserProfile() {
    if (sdk_ && profile_) sdk_->ReportUserProfile(*profile_);
}

void AppMetricaAnalytics::SetUserProfileID(const std::string& id) {
    if (sdk_) sdk_->SetUserProfileId(id);
}

// ---- social network

void FacebookAnalytics::Init() {
    // Also runs on every resume through ResumeApp, so it has to cope with an SDK that is already
    // initialized: that one is just activated again.
    auto sdk = sdk::analytics::Active().social;
    if (!sdk) return;
    if (sdk->IsInitialized()) {
        sdk->ActivateApp();
        return;
    }
    // The callback is handed to the SDK itself, so a strong pointer in it could keep the SDK alive
    // through its own callback. If the SDK is gone by then, nothing is activated.
    std::weak_ptr<sdk::analytics::ISocialSdk> weak = sdk;
    sdk->Init([weak] {
        if (auto ready = weak.lock()) ready->ActivateApp();
    });
}

void FacebookAnalytics::SendEvent(const std::string& name, const AnalyticsParams& parameters) {
    auto sdk = sdk::analytics::Active().social;
    if (!sdk) return;
    // The caller's parameters are const and may go to other adapters, so null values are replaced
    // in a copy.
    EventParams copy;
    for (const auto& [key, value] : parameters) copy.Set(key, value.IsNull() ? ParamValue("null") : value);
    sdk->LogAppEvent(name, copy);
}

void FacebookAnalytics::SendEvent(const std::string& name) {
    if (auto sdk = sdk::analytics::Active().social) sdk->LogAppEvent(name);
}

// ---- general analytics

std::vector<sdk::analytics::Parameter> FirebaseAnalytics::Convert(const AnalyticsParams& parameters) {
    // The kind is checked before the matching accessor is dereferenced. A dropped value takes its
    // key with it, but the event is still sent with whatever remains, possibly with no parameters.
    std::vector<sdk::analytics::Parameter> out;
    for (const auto& [key, value] : parameters) {
        switch (value.GetKind()) {
            case ParamValue::Kind::Text: out.push_back({key, *value.Text()}); break;
            case ParamValue::Kind::Double: out.push_back({key, *value.Double()}); break;
            case ParamValue::Kind::Int64: out.push_back({key, *value.Int64()}); break;
            case ParamValue::Kind::Null: out.push_back({key, std::string("null")}); break;
            default: break;  // 32-bit integers, booleans and nested dictionaries are dropped
        }
    }
    return out;
}

void FirebaseAnalytics::SendEvent(const std::string& name, const AnalyticsParams& parameters) {
    if (auto sdk = sdk::analytics::Active().general) sdk->LogEvent(name, Convert(parameters));
}

void FirebaseAnalytics::SendEvent(const std::string& name) {
    if (auto sdk = sdk::analytics::Active().general) sdk->LogEvent(name);
}

void FirebaseAnalytics::SetUserProfileID(const std::string& id) {
    if (auto sdk = sdk::analytics::Active().general) sdk->SetUserId(id);
}

// ---- settings

std::optional<std::vector<std::shared_ptr<Analytics>>> MakeAnalyticsAdapters(const nlohmann::ordered_json& list) {
    // No list and an empty list are different results: an empty array gives an empty vector, not
    // nullopt.
    if (!list.is_array()) return std::nullopt;
    std::vector<std::shared_ptr<Analytics>> adapters;
    for (const auto& entry : list) {
        std::string type;
        // An entry of any other shape leaves type empty, which matches no name and ends in the
        // warning below. A name listed twice creates two adapters, as duplicates aren't filtered.
        if (entry.is_string()) type = entry.get<std::string>();
        else if (entry.is_object() && entry.contains("type") && entry["type"].is_string()) type = entry["type"].get<std::string>();
        if (type == "AppMetricaAnalytics") adapters.push_back(std::make_shared<AppMetricaAnalytics>());
        else if (type == "FacebookAnalytics") adapters.push_back(std::make_shared<FacebookAnalytics>());
        else if (type == "FirebaseAnalytics") adapters.push_back(std::make_shared<FirebaseAnalytics>());
        else GameCore::Logger::Warning(kTag, "Unknown analytics adapter skipped: " + DumpLenient(entry));
    }
    return adapters;
}

// Calls itself for nested objects, so their values follow the same rules. Anything but an object
// gives empty parameters.
AnalyticsParams ParamsFromJson(const nlohmann::ordered_json& data) {
    EventParams params;
    if (!data.is_object()) return params;
    for (const auto& [key, value] : data.items()) {
        // A JSON null matches no branch below and is added as a default-constructed value, so its
        // key isn't lost.
        ParamValue converted;
        // Integers are widened to 64 bits even when small, which matters because
        // FirebaseAnalytics::Convert drops 32-bit ones. For {"level": 3, "tags": ["a", "b"]} the
        // result is level as the 64-bit integer 3 and tags as the text ["a","b"]. Booleans and
        // nested objects keep their kind here, so Convert leaves them out.
        if (value.is_string()) converted = ParamValue(value.get<std::string>());
        else if (value.is_number_unsigned() || value.is_number_integer()) converted = ParamValue(value.get<int64_t>());
        else if (value.is_number_float()) converted = ParamValue(value.get<double>());
        else if (value.is_boolean()) converted = ParamValue(value.get<bool>());
        else if (value.is_object()) converted = ParamValue(ParamsFromJson(value));
        else if (value.is_array()) converted = ParamValue(DumpLenient(value));
        params.Add(key, std::move(converted));
    }
    return params;
}
