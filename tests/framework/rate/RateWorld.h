/*
 * Builds a real feature set on a scripted clock, a scripted OVRA and a recording Android bridge,
 * so a test can change one input and then look at the queued alerts, the posted events or the
 * count of refused saves. The constructor does the whole start-up in a fixed order: features,
 * clock values, loaded core data, alert views, save counter, rate initialisation and, if asked,
 * the connection to the game.
 */
#pragma once

// A framework with a rate feature whose every rule is met unless a test changes one.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/alerts/AlertsFeature.h"
#include "framework/alerts/PromptAlertModels.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/rate/RateFeature.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFeature.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "tests/framework/OutsideHarness.h"

namespace ratetest {

using nlohmann::ordered_json;

class RecordingAnalytics : public IAnalyticsAdapter {
public:
    struct Posted {
        std::string name;
        ordered_json data;
        AdditionalProps props;
    };
    std::vector<Posted> posted;
    void PostEvent(const std::string& name, const ordered_json& data, AdditionalProps props) override {
        posted.push_back({name, data, props});
    }
    void AddUserProfileCounter(const std::string&, double) override {}
};

constexpr int64_t kNow = 1'700'000'000;

struct RateWorld {
    std::shared_ptr<outside::ScriptClock> clock = std::make_shared<outside::ScriptClock>();
    std::shared_ptr<outside::ScriptOVRA> ovra = std::make_shared<outside::ScriptOVRA>();
    std::shared_ptr<android::RecordingAndroidBridge> bridge = std::make_shared<android::RecordingAndroidBridge>();
    // Members are destroyed in reverse order, so the framework, declared further down, goes away
    // while this bridge, the game and the analytics still exist.
    android::ScopedBridge scopedBridge{bridge};
    outside::FakeGameAdapter game;
    RecordingAnalytics analytics;
    std::unique_ptr<outside::Framework> fw;
    RateFeature* rate = nullptr;
    AlertsFeature* alerts = nullptr;
    int saves = 0;

    explicit RateWorld(int64_t sessions = 3, bool connect = true) {
        fw = std::make_unique<outside::Framework>([&](outside::FeatureList& f, IAppEvents& events) {
            f.push_back(std::make_unique<AlertsFeature>(nullptr));
            f.push_back(std::make_unique<ChronometerFeature>(ChronometerFeatureConfig{}, &events, clock));
            f.push_back(std::make_unique<OVRAFeature>(OVRAFeatureConfig{}, ovra));
            f.push_back(std::make_unique<CoreDefaultsFeature>(nullptr, &events, "1.0"));
            f.push_back(std::make_unique<RateFeature>(nullptr));
            // Never initialised here: each save it is asked for is refused and counted.
            f.push_back(std::make_unique<SaveFeature>(&events, nullptr));
        });
        clock->actual = kNow;
        // The same value as the actual time above, so the gap between the two starts at 0.
        clock->lastSave = kNow;
        clock->session = 30;
        clock->afterResume = 20;
        clock->online = 1200;
        auto* core = fw->Get<CoreDefaultsFeature>();
        // The count goes in as text, so 3 sessions become "3". The start version equals the "1.0"
        // handed to the feature when it was built.
        core->PrepareFromLoad(ordered_json{{"sncnt", std::to_string(sessions)}, {"strt_vrsn", "1.0"}});
        rate = fw->Get<RateFeature>();
        alerts = fw->Get<AlertsFeature>();
        // Every alert gets a plain view, so the queue shows and releases the prompt alerts too.
        alerts->SetViewFactory([](AlertsFeature& feature, const std::shared_ptr<Alert>& alert) {
            return std::make_shared<SimpleAlertView>(feature, alert);
        });
        // The handler keeps a pointer to this world, so a world has to stay where it was built.
        fw->Get<SaveFeature>()->onSaveFailed.Add([this] { ++saves; });
        bool ok = false;
        // Nothing here waits: the success callback has to run before Initialize returns, or the
        // check below fails.
        rate->Initialize({}, [&] { ok = true; }, nullptr);
        EXPECT_TRUE(ok);
        if (connect) core->ConnectWithGame(&game, &analytics);
    }
    size_t RateAlertsQueued() const { return alerts->QueuedCount(); }
};

}  // namespace ratetest
