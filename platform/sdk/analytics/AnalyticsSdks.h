#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/sdk/analytics/EventParams.h"
#include "platform/sdk/crash/JsonLinesFile.h"

namespace sdk::analytics {

// ---- The app-metrics SDK: events, a user profile, revenue reports.

struct ProfileUpdate {
    enum class Kind { Number, Text, Bool, Counter };
    Kind kind;
    std::string key;
    std::variant<double, std::string, bool> value;
    bool operator==(const ProfileUpdate&) const = default;
};

// Collects attribute updates; every report sends everything collected so far.
class UserProfile {
public:
    void SetNumber(std::string key, double value) { Push(ProfileUpdate::Kind::Number, std::move(key), value); }
    void SetText(std::string key, std::string value) { Push(ProfileUpdate::Kind::Text, std::move(key), std::move(value)); }
    void SetBool(std::string key, bool value) { Push(ProfileUpdate::Kind::Bool, std::move(key), value); }
    void AddCounter(std::string key, double delta) { Push(ProfileUpdate::Kind::Counter, std::move(key), delta); }
    const std::vector<ProfileUpdate>& Updates() const { return updates_; }

private:
    void Push(ProfileUpdate::Kind kind, std::string key, std::variant<double, std::string, bool> value) {
        updates_.push_back({kind, std::move(key), std::move(value)});
    }
    std::vector<ProfileUpdate> updates_;
};

struct Revenue {
    double price = 0;
    std::string currency;
    int quantity = 1;
    std::string productId;
    std::string receiptData;
    std::string receiptSignature;
    std::string payload;
};

class IAppMetricsSdk {
public:
    virtual ~IAppMetricsSdk() = default;
    virtual void ReportEvent(const std::string& name) = 0;
    // The dictionary goes out unchanged, nested dictionaries included.
    virtual void ReportEvent(const std::string& name, const EventParams& params) = 0;
    virtual void ReportUserProfile(const UserProfile& profile) = 0;
    virtual void SetUserProfileId(const std::string& id) = 0;
    virtual void ReportRevenue(const Revenue& revenue) = 0;
};

// ---- The social network SDK: initialisation, app activation, app events.

class ISocialSdk {
public:
    virtual ~ISocialSdk() = default;
    virtual bool IsInitialized() const = 0;
    // The callback runs once the SDK is ready, on the main thread (possibly later).
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name) = 0;
    virtual void LogAppEvent(const std::string& name, const EventParams& params) = 0;
};

// ---- The general analytics SDK: events with typed parameters, a user id.

struct Parameter {
    std::string name;
    std::variant<std::string, double, int64_t> value;
    bool operator==(const Parameter&) const = default;
};

class IGeneralAnalyticsSdk {
public:
    virtual ~IGeneralAnalyticsSdk() = default;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
    virtual void SetUserId(const std::string& id) = 0;
};

// ---- Recording fakes for tests.

struct RecordedEvent {
    std::string name;
    std::optional<EventParams> params;  // absent for an event sent without parameters
};

class RecordingAppMetricsSdk : public IAppMetricsSdk {
public:
    std::vector<RecordedEvent> events;
    std::vector<std::vector<ProfileUpdate>> profileReports;
    std::vector<std::string> userProfileIds;
    std::vector<Revenue> revenues;

    void ReportEvent(const std::string& name) override { events.push_back({name, std::nullopt}); }
    void ReportEvent(const std::string& name, const EventParams& params) override { events.push_back({name, params}); }
    void ReportUserProfile(const UserProfile& profile) override { profileReports.push_back(profile.Updates()); }
    void SetUserProfileId(const std::string& id) override { userProfileIds.push_back(id); }
    void ReportRevenue(const Revenue& revenue) override { revenues.push_back(revenue); }
};

// Init completes at once unless `deferInit` is set; then `CompleteInit` finishes it.
class RecordingSocialSdk : public ISocialSdk {
public:
    bool deferInit = false;
    int initCalls = 0;
    int activations = 0;
    std::vector<RecordedEvent> events;

    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete) override;
    void CompleteInit();
    void ActivateApp() override { ++activations; }
    void LogAppEvent(const std::string& name) override { events.push_back({name, std::nullopt}); }
    void LogAppEvent(const std::string& name, const EventParams& params) override { events.push_back({name, params}); }

private:
    bool initialized_ = false;
    std::vector<std::function<void()>> pending_;
};

struct RecordedGeneralEvent {
    std::string name;
    std::optional<std::vector<Parameter>> parameters;
};

class RecordingGeneralAnalyticsSdk : public IGeneralAnalyticsSdk {
public:
    std::vector<RecordedGeneralEvent> events;
    std::vector<std::string> userIds;

    void LogEvent(const std::string& name) override { events.push_back({name, std::nullopt}); }
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override {
        events.push_back({name, parameters});
    }
    void SetUserId(const std::string& id) override { userIds.push_back(id); }
};

// ---- Desktop: every call is one JSON line in "analytics.jsonl" of the data folder, with "sdk"
// ("app_metrics", "social", "general") and "call" members.

class DesktopAppMetricsSdk : public IAppMetricsSdk {
public:
    explicit DesktopAppMetricsSdk(std::shared_ptr<JsonLinesFile> file) : file_(std::move(file)) {}
    void ReportEvent(const std::string& name) override;
    void ReportEvent(const std::string& name, const EventParams& params) override;
    void ReportUserProfile(const UserProfile& profile) override;
    void SetUserProfileId(const std::string& id) override;
    // The store's receipt is not copied into the file; only its size is.
    void ReportRevenue(const Revenue& revenue) override;

private:
    std::shared_ptr<JsonLinesFile> file_;
};

class DesktopSocialSdk : public ISocialSdk {
public:
    explicit DesktopSocialSdk(std::shared_ptr<JsonLinesFile> file) : file_(std::move(file)) {}
    bool IsInitialized() const override { return initialized_; }
    // Ready at once.
    void Init(std::function<void()> onInitComplete) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name) override;
    void LogAppEvent(const std::string& name, const EventParams& params) override;

private:
    std::shared_ptr<JsonLinesFile> file_;
    bool initialized_ = false;
};

class DesktopGeneralAnalyticsSdk : public IGeneralAnalyticsSdk {
public:
    explicit DesktopGeneralAnalyticsSdk(std::shared_ptr<JsonLinesFile> file) : file_(std::move(file)) {}
    void LogEvent(const std::string& name) override;
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override;
    void SetUserId(const std::string& id) override;

private:
    std::shared_ptr<JsonLinesFile> file_;
};

struct Sdks {
    std::shared_ptr<IAppMetricsSdk> appMetrics;
    std::shared_ptr<ISocialSdk> social;
    std::shared_ptr<IGeneralAnalyticsSdk> general;
};

inline constexpr const char* kDesktopFileName = "analytics.jsonl";
// The three desktop SDKs sharing one file in the data folder.
Sdks MakeDesktopSdks(const std::filesystem::path& dataDirectory);

// The process's SDK instances; each is null until set.
void SetActive(Sdks sdks);
const Sdks& Active();

class ScopedSdks {
public:
    explicit ScopedSdks(Sdks sdks);
    ~ScopedSdks();
    ScopedSdks(const ScopedSdks&) = delete;
    ScopedSdks& operator=(const ScopedSdks&) = delete;

private:
    Sdks previous_;
};

}  // namespace sdk::analytics
