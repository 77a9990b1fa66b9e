/*
 * Turns analytics calls into JSON lines and holds the process's current set of SDKs. Each desktop
 * method starts a record, adds its own members and passes it to Write; the SDKs built by
 * MakeDesktopSdks share one file object, so their lines mix in call order. The recording social
 * SDK writes nothing and holds init callbacks until completion. SetActive, Active and ScopedSdks
 * all work on the one value inside Slot.
 */
#include "platform/sdk/analytics/AnalyticsSdks.h"

namespace sdk::analytics {

namespace {

using Json = nlohmann::ordered_json;

Sdks& Slot() {
    static Sdks sdks;
    return sdks;
}

// ordered_json keeps insertion order, so "sdk" and "call" lead every line, ahead of the caller's
// members.
Json Record(const char* sdkName, const char* call) {
    Json record;
    record["sdk"] = sdkName;
    record["call"] = call;
    return record;
}

// Number and Counter both carry a double, so this name is what tells them apart in the file.
const char* KindName(ProfileUpdate::Kind kind) {
    switch (kind) {
        case ProfileUpdate::Kind::Number: return "number";
        case ProfileUpdate::Kind::Text: return "text";
        case ProfileUpdate::Kind::Bool: return "bool";
        case ProfileUpdate::Kind::Counter: return "counter";
    }
    return "number";
}

// A null file drops the record without an error.
void Write(const std::shared_ptr<JsonLinesFile>& file, const Json& record) {
    if (file) file->Append(record);
}

}  // namespace

void RecordingSocialSdk::Init(std::function<void()> onInitComplete) {
    ++initCalls;
    if (onInitComplete) pending_.push_back(std::move(onInitComplete));
    if (!deferInit) CompleteInit();
}

void RecordingSocialSdk::CompleteInit() {
    initialized_ = true;
    // Taken out before the loop because a callback may call Init again, and pushing onto pending_
    // while iterating it would invalidate the iterators.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& callback : pending) callback();
}

void DesktopAppMetricsSdk::ReportEvent(const std::string& name) {
    Json record = Record("app_metrics", "event");
    record["name"] = name;
    Write(file_, record);
}

void DesktopAppMetricsSdk::ReportEvent(const std::string& name, const EventParams& params) {
    Json record = Record("app_metrics", "event");
    record["name"] = name;
    record["params"] = ToJson(params);
    Write(file_, record);
}

void DesktopAppMetricsSdk::ReportUserProfile(const UserProfile& profile) {
    Json record = Record("app_metrics", "profile");
    // An array rather than an object keyed by attribute, so repeated updates of one key all
    // survive, in order.
    Json updates = Json::array();
    for (const auto& update : profile.Updates()) {
        Json entry;
        entry["kind"] = KindName(update.kind);
        entry["key"] = update.key;
        std::visit([&entry](const auto& value) { entry["value"] = value; }, update.value);
        updates.push_back(std::move(entry));
    }
    record["updates"] = std::move(updates);
    Write(file_, record);
}

void DesktopAppMetricsSdk::SetUserProfileId(const std::string& id) {
    Json record = Record("app_metrics", "user_profile_id");
    record["id"] = id;
    Write(file_, record);
}

void DesktopAppMetricsSdk::ReportRevenue(const Revenue& revenue) {
    Json record = Record("app_metrics", "revenue");
    record["price"] = revenue.price;
    record["currency"] = revenue.currency;
    record["quantity"] = revenue.quantity;
    record["product_id"] = revenue.productId;
    record["receipt_bytes"] = revenue.receiptData.size();
    // Says only that a signature was given; its text stays out of the file.
    record["signed"] = !revenue.receiptSignature.empty();
    record["payload"] = revenue.payload;
    Write(file_, record);
}

void DesktopSocialSdk::Init(std::function<void()> onInitComplete) {
    // Set before the callback, which runs inside this call and may check IsInitialized.
    initialized_ = true;
    Write(file_, Record("social", "init"));
    if (onInitComplete) onInitComplete();
}

void DesktopSocialSdk::ActivateApp() { Write(file_, Record("social", "activate_app")); }

void DesktopSocialSdk::LogAppEvent(const std::string& name) {
    Json record = Record("social", "app_event");
    record["name"] = name;
    Write(file_, record);
}

void DesktopSocialSdk::LogAppEvent(const std::string& name, const EventParams& params) {
    Json record = Record("social", "app_event");
    record["name"] = name;
    record["params"] = ToJson(params);
    Write(file_, record);
}

void DesktopGeneralAnalyticsSdk::LogEvent(const std::string& name) {
    Json record = Record("general", "event");
    record["name"] = name;
    Write(file_, record);
}

void DesktopGeneralAnalyticsSdk::LogEvent(const std::string& name, const std::vector<Parameter>& parameters) {
    Json record = Record("general", "event");
    record["name"] = name;
    Json params = Json::object();
    for (const auto& parameter : parameters) {
        // A repeated name keeps its first position but takes the last value: a=1, b=2, a=3 gives
        // {"a":3,"b":2}.
        std::visit([&](const auto& value) { params[parameter.name] = value; }, parameter.value);
    }
    record["params"] = std::move(params);
    Write(file_, record);
}

void DesktopGeneralAnalyticsSdk::SetUserId(const std::string& id) {
    Json record = Record("general", "user_id");
    record["id"] = id;
    Write(file_, record);
}

Sdks MakeDesktopSdks(const std::filesystem::path& dataDirectory) {
    auto file = std::make_shared<JsonLinesFile>(dataDirectory / kDesktopFileName);
    return {std::make_shared<DesktopAppMetricsSdk>(file), std::make_shared<DesktopSocialSdk>(file),
            std::make_shared<DesktopGeneralAnalyticsSdk>(file)};
}

void SetActive(Sdks sdks) { Slot() = std::move(sdks); }
// Refers to the slot itself, so a later SetActive changes what a held reference shows.
const Sdks& Active() { return Slot(); }

// Nested scopes must end in reverse order: with A active, then scopes for B and C, ending C
// restores B and ending B restores A.
ScopedSdks::ScopedSdks(Sdks sdks) : previous_(std::move(Slot())) { Slot() = std::move(sdks); }
ScopedSdks::~ScopedSdks() { Slot() = std::move(previous_); }

}  // namespace sdk::analytics
