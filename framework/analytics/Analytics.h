#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/sdk/analytics/AnalyticsSdks.h"
#include "platform/sdk/analytics/EventParams.h"

class IGameAdapter;

// Event parameters: an ordered dictionary whose Add refuses a key that is already there.
using AnalyticsParams = sdk::analytics::EventParams;

// One outside analytics service behind the analytics fan-out.
class Analytics {
public:
    virtual ~Analytics() = default;

    // The game adapter of the core defaults, looked up on first use and kept once found.
    IGameAdapter* GameAdapter();

    virtual void Init() = 0;
    virtual void SendEvent(const std::string& name, const AnalyticsParams& parameters) = 0;
    virtual void SendEvent(const std::string& name) = 0;
    virtual void AddNumberToUserProfile(const std::string& key, double value) = 0;
    virtual void AddStringToUserProfile(const std::string& key, const std::string& value) = 0;
    virtual void AddBoolToUserProfile(const std::string& key, bool value) = 0;
    virtual void AddCounterToUserProfile(const std::string& key, double value) = 0;
    virtual void ReportUserProfile() = 0;
    virtual void SetUserProfileID(const std::string& id) = 0;
    virtual void ResumeApp() = 0;

private:
    IGameAdapter* gameAdapter_ = nullptr;
};

// The app-metrics SDK: events, a user profile that collects every attribute update, revenue.
class AppMetricaAnalytics : public Analytics {
public:
    void Init() override;
    void SendEvent(const std::string& name, const AnalyticsParams& parameters) override;
    void SendEvent(const std::string& name) override;
    void AddNumberToUserProfile(const std::string& key, double value) override;
    void AddStringToUserProfile(const std::string& key, const std::string& value) override;
    void AddBoolToUserProfile(const std::string& key, bool value) override;
    void AddCounterToUserProfile(const std::string& key, double value) override;
    void ReportUserProfile() override;
    void SetUserProfileID(const std::string& id) override;
    void ResumeApp() override {}

private:
    std::shared_ptr<sdk::analytics::IAppMetricsSdk> sdk_;
    std::optional<sdk::analytics::UserProfile> profile_;
};

// The social network SDK: app activation (again on every resume) and app events.
class FacebookAnalytics : public Analytics {
public:
    void Init() override;
    // Null values travel as the text "null".
    void SendEvent(const std::string& name, const AnalyticsParams& parameters) override;
    void SendEvent(const std::string& name) override;
    void AddNumberToUserProfile(const std::string&, double) override {}
    void AddStringToUserProfile(const std::string&, const std::string&) override {}
    void AddBoolToUserProfile(const std::string&, bool) override {}
    void AddCounterToUserProfile(const std::string&, double) override {}
    void ReportUserProfile() override {}
    void SetUserProfileID(const std::string&) override {}
    void ResumeApp() override { Init(); }
};

// The general analytics SDK: typed parameters (text, double, 64-bit integer; null as "null");
// values of any other kind are dropped.
class FirebaseAnalytics : public Analytics {
public:
    void Init() override {}
    void SendEvent(const std::string& name, const AnalyticsParams& parameters) override;
    void SendEvent(const std::string& name) override;
    void AddNumberToUserProfile(const std::string&, double) override {}
    void AddStringToUserProfile(const std::string&, const std::string&) override {}
    void AddBoolToUserProfile(const std::string&, bool) override {}
    void AddCounterToUserProfile(const std::string&, double) override {}
    void ReportUserProfile() override {}
    void SetUserProfileID(const std::string& id) override;
    void ResumeApp() override {}

    static std::vector<sdk::analytics::Parameter> Convert(const AnalyticsParams& parameters);
};

// The adapters named by the settings list: each entry is a type name ("AppMetricaAnalytics",
// "FacebookAnalytics", "FirebaseAnalytics") or an object with that name under "type". Unknown
// entries are skipped with a warning. A list that is not an array gives no list at all.
std::optional<std::vector<std::shared_ptr<Analytics>>> MakeAnalyticsAdapters(const nlohmann::ordered_json& list);

// JSON parameters as event parameters: integers as 64-bit integers, arrays as their JSON text.
AnalyticsParams ParamsFromJson(const nlohmann::ordered_json& data);
