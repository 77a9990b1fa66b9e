/*
 * Builds the surroundings an ads test needs: a framework with analytics and backend features, a
 * fake mediation SDK installed through a scoped holder, and an AdsManager created on demand. A
 * test calls Make with JSON parameters, optionally ReadyMax, then ShowRewarded or
 * ShowInterstitial. Analytics events and the caller's callbacks append to one string trace, so a
 * test can check their order against each other and not just that they happened.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/ads/AdsFeature.h"
#include "framework/analytics/AnalyticsFeature.h"
#include "framework/services/OVRAFeature.h"
#include "platform/sdk/ads/MediationSdk.h"
#include "tests/framework/OutsideHarness.h"

namespace adstest {

using nlohmann::ordered_json;

// Writes each event's name (and its "error"/"platform" when present) into the shared trace.
class TraceAdapter : public Analytics {
public:
    explicit TraceAdapter(std::vector<std::string>* trace) : trace_(trace) {}
    std::vector<std::pair<std::string, AnalyticsParams>> events;
    void Init() override {}
    // Keeps the full parameters in events and a short line in the trace, with the error ahead of
    // the platform: name x with error e and platform p gives "x error=e platform=p". Both
    // parameters, when present, must hold text, since Text() is dereferenced.
    void SendEvent(const std::string& name, const AnalyticsParams& p) override {
        events.emplace_back(name, p);
        std::string line = name;
        if (auto* e = p.Find("error")) line += " error=" + *e->Text();
        if (auto* pl = p.Find("platform")) line += " platform=" + *pl->Text();
        trace_->push_back(line);
    }
    // Events sent without parameters reach the trace but not events, so look for them in the
    // trace.
    void SendEvent(const std::string& name) override { trace_->push_back(name); }
    void AddNumberToUserProfile(const std::string&, double) override {}
    void AddStringToUserProfile(const std::string&, const std::string&) override {}
    void AddBoolToUserProfile(const std::string&, bool) override {}
    void AddCounterToUserProfile(const std::string&, double) override {}
    void ReportUserProfile() override {}
    void SetUserProfileID(const std::string&) override {}
    void ResumeApp() override {}

private:
    std::vector<std::string>* trace_;
};

// MaxNode configures these ids and ReadyMax fires its load events for the same ones; if they
// differed, the loaded adverts would not belong to the configured placements.
inline const char* kRewardedUnit = "rew-unit";
inline const char* kInterstitialUnit = "int-unit";

inline ordered_json MaxNode() {
    return ordered_json{{"sdk_key", "max-key"},
                        {"rewarded_placement_id_android", kRewardedUnit},
                        {"interstitial_placement_id_android", kInterstitialUnit}};
}

// Parameters where only the mediation network is on, for both kinds.
inline ordered_json MaxOnlyParams() {
    return ordered_json{{"rewarded_distribution", {{"default", {{"applovin_max", 1}}}}},
                        {"interstitial_distribution", {{"default", {{"applovin_max", 1}}}}},
                        {"applovin_max", MaxNode()}};
}

// An engine, the analytics fan-out with a tracing adapter, the backend SDK (country) and a fake
// mediation SDK that the manager under test talks to.
struct World {
    // Declared ahead of the adapter, which keeps its address, so it is built earlier and destroyed
    // later.
    std::vector<std::string> trace;
    std::shared_ptr<TraceAdapter> adapter = std::make_shared<TraceAdapter>(&trace);
    std::shared_ptr<outside::ScriptOVRA> ovra = std::make_shared<outside::ScriptOVRA>();
    std::shared_ptr<sdk::ads::FakeMediationSdk> sdk = std::make_shared<sdk::ads::FakeMediationSdk>();
    sdk::ads::ScopedSdk scopedSdk{sdk};
    std::unique_ptr<outside::Framework> fw;
    std::unique_ptr<AdsManager> manager;

    World() {
        fw = std::make_unique<outside::Framework>([&](outside::FeatureList& f, IAppEvents& events) {
            f.push_back(std::make_unique<AnalyticsFeature>(AnalyticsFeatureConfig{}, &events,
                                                           AnalyticsFeature::AdapterList{adapter}));
            f.push_back(std::make_unique<OVRAFeature>(OVRAFeatureConfig{}, ovra));
        });
    }
    // calls is declared after manager, so member order alone would end it first; the explicit
    // reset drops the manager while the counters and trace its callbacks write to still exist.
    ~World() { manager.reset(); }

    // The new manager is built before the old one is destroyed, and a reference from an earlier
    // Make dangles after that.
    AdsManager& Make(const ordered_json& params, const std::string& country = "de") {
        manager = std::make_unique<AdsManager>(AdsSettings{"applovin-key"}, params.dump(), country);
        return *manager;
    }
    // The mediation SDK initialised with a rewarded and an interstitial advert ready.
    void ReadyMax() {
        sdk->CompleteInitialization();
        sdk->FireRewardedLoaded(kRewardedUnit);
        sdk->FireInterstitialLoaded(kInterstitialUnit);
    }

    // Callbacks that write what reached the caller into the trace.
    struct Calls {
        int success = 0, skip = 0, fail = 0, click = 0;
    };
    // Shared by both kinds; skip moves for rewarded adverts alone, as ShowInterstitial passes no
    // skip callback.
    Calls calls;
    // Needs a prior Make, because manager starts null. The callbacks capture this, so the World
    // must stay in place while a show is pending. Failure code 3 with message m is traced as "fail
    // 3 m".
    void ShowRewarded(const std::string& source = "shop") {
        manager->ShowRewarded([this](std::string n) { trace.push_back("selected " + n); },
                              [this](std::string n) { ++calls.success; trace.push_back("success " + n); },
                              [this] { ++calls.skip; trace.push_back("skip"); },
                              [this] { ++calls.click; trace.push_back("click"); },
                              [this](int64_t c, const std::string& m) {
                                  ++calls.fail;
                                  trace.push_back("fail " + std::to_string(c) + " " + m);
                              },
                              source);
    }
    void ShowInterstitial(const std::string& source = "level") {
        manager->ShowInterstitial([this](std::string n) { trace.push_back("selected " + n); },
                                  [this](std::string n) { ++calls.success; trace.push_back("success " + n); },
                                  [this] { ++calls.click; trace.push_back("click"); },
                                  [this](int64_t c, const std::string& m) {
                                      ++calls.fail;
                                      trace.push_back("fail " + std::to_string(c) + " " + m);
                                  },
                                  source);
    }
};

}  // namespace adstest
