#include <gtest/gtest.h>

#include "framework/alerts/AlertsFeature.h"
#include "framework/alerts/PromptAlertModels.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/rate/RateFeature.h"
#include "framework/save/SaveFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFeature.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "tests/framework/OutsideHarness.h"

namespace {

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
        clock->lastSave = kNow;
        clock->session = 30;
        clock->afterResume = 20;
        clock->online = 1200;
        auto* core = fw->Get<CoreDefaultsFeature>();
        core->PrepareFromLoad(ordered_json{{"sncnt", std::to_string(sessions)}, {"strt_vrsn", "1.0"}});
        rate = fw->Get<RateFeature>();
        alerts = fw->Get<AlertsFeature>();
        // Every alert gets a plain view, so the queue shows and releases the prompt alerts too.
        alerts->SetViewFactory([](AlertsFeature& feature, const std::shared_ptr<Alert>& alert) {
            return std::make_shared<SimpleAlertView>(feature, alert);
        });
        fw->Get<SaveFeature>()->onSaveFailed.Add([this] { ++saves; });
        bool ok = false;
        rate->Initialize({}, [&] { ok = true; }, nullptr);
        EXPECT_TRUE(ok);
        if (connect) core->ConnectWithGame(&game, &analytics);
    }
    size_t RateAlertsQueued() const { return alerts->QueuedCount(); }
};

TEST(RateFeature, RuleTable) {
    struct Case {
        const char* name;
        std::function<void(RateWorld&)> setup;
        int64_t sessions = 3;
        bool connect = true;
        bool prompt;
    };
    const std::vector<Case> cases{
        {"all thresholds reached", [](RateWorld&) {}, 3, true, true},
        {"two sessions", [](RateWorld&) {}, 2, true, false},
        {"game not connected", [](RateWorld&) {}, 3, false, false},
        {"rating off on the backend", [](RateWorld& w) { w.ovra->ratingEnabled = false; }, 3, true, false},
        {"session 19 s", [](RateWorld& w) { w.clock->session = 19; }, 3, true, false},
        {"resumed 10 s ago", [](RateWorld& w) { w.clock->afterResume = 10; }, 3, true, false},
        {"online 1199 s", [](RateWorld& w) { w.clock->online = 1199; }, 3, true, false},
        {"postponed exactly 432000 s ago",
         [](RateWorld& w) { w.rate->PrepareFromLoad({{"rtdt", -1}, {"ltdt", kNow - 432000}}); }, 3, true, false},
        {"postponed 432001 s ago",
         [](RateWorld& w) { w.rate->PrepareFromLoad({{"rtdt", -1}, {"ltdt", kNow - 432001}}); }, 3, true, true},
        {"rated before", [](RateWorld& w) { w.rate->PrepareFromLoad({{"rtdt", kNow - 10}, {"ltdt", -1}}); }, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RateWorld w(c.sessions, c.connect);
        c.setup(w);
        EXPECT_EQ(w.rate->TryToOpenRate(), c.prompt);
        EXPECT_EQ(w.RateAlertsQueued(), c.prompt ? 1u : 0u);
    }
}

TEST(RateFeature, APromptIsNeverQueuedTwice) {
    RateWorld w;
    EXPECT_TRUE(w.rate->TryToOpenRate());
    EXPECT_FALSE(w.rate->TryToOpenRate());
    EXPECT_EQ(w.RateAlertsQueued(), 1u);

    // Shown, then closed without an answer: once it is released, a new request may queue again.
    w.alerts->SetRoot(AlertsRoot{true, "test"});
    EXPECT_FALSE(w.rate->TryToOpenRate());
    auto shown = w.alerts->CurrentAlert();
    ASSERT_NE(dynamic_cast<RateAlert*>(shown.get()), nullptr);
    w.alerts->ReleaseAlert(shown.get());
    shown.reset();
    EXPECT_FALSE(w.rate->PromptPending());
    EXPECT_TRUE(w.rate->TryToOpenRate());
}

TEST(RateFeature, LowRatingQueuesTheSupportAlertAndNeverPromptsAgain) {
    RateWorld w;
    ASSERT_TRUE(w.rate->TryToOpenRate());
    w.alerts->SetRoot(AlertsRoot{true, "test"});
    auto* prompt = dynamic_cast<RateAlert*>(w.alerts->CurrentAlert().get());
    ASSERT_NE(prompt, nullptr);
    prompt->onAppRated(3);

    EXPECT_EQ(w.rate->State().rateDate, kNow);
    EXPECT_EQ(w.rate->State().lateDate, -1);
    ASSERT_EQ(w.analytics.posted.size(), 1u);
    EXPECT_EQ(w.analytics.posted[0].name, "рейтилка");
    EXPECT_EQ(w.analytics.posted[0].data, (ordered_json{{"оценка", "3"}}));
    EXPECT_TRUE(w.analytics.posted[0].props.day);
    EXPECT_TRUE(w.analytics.posted[0].props.currentSession);
    EXPECT_EQ(w.saves, 1);
    EXPECT_TRUE(w.bridge->started.empty());
    w.alerts->ReleaseAlert(w.alerts->CurrentAlert().get());
    EXPECT_NE(dynamic_cast<BadRateAlert*>(w.alerts->CurrentAlert().get()), nullptr);

    w.clock->actual += 10 * 432000;
    EXPECT_FALSE(w.rate->TryToOpenRate());
    EXPECT_EQ(w.rate->GenerateSaveData(), (ordered_json{{"rtdt", kNow}, {"ltdt", -1}}));
}

TEST(RateFeature, GoodRatingOpensTheStorePage) {
    RateWorld w;
    w.rate->OnRateApp(4);
    ASSERT_EQ(w.bridge->started.size(), 1u);
    EXPECT_EQ(w.bridge->started[0].intent.data->Scheme(), "market");
    EXPECT_EQ(w.alerts->QueuedCount(), 0u);
}

TEST(RateFeature, PostponingWaitsMoreThanTheSpan) {
    RateWorld p;
    p.rate->OnRatePostpone();
    EXPECT_EQ(p.rate->State().lateDate, kNow);
    EXPECT_EQ(p.rate->State().rateDate, -1);
    EXPECT_EQ(p.analytics.posted.at(0).data, (ordered_json{{"оценка", "позже"}}));
    EXPECT_EQ(p.saves, 1);
    p.clock->actual = kNow + 432001;
    EXPECT_TRUE(p.rate->TryToOpenRate());
}

TEST(RateFeature, ABackendResetTurnsAnOldRatingIntoAPostponement) {
    RateWorld w;
    w.ovra->dayX = kNow - 100;
    w.rate->PrepareFromLoad({{"rtdt", kNow - 200}, {"ltdt", -1}});
    EXPECT_EQ(w.rate->State().rateDate, -1);
    EXPECT_EQ(w.rate->State().lateDate, kNow);
    EXPECT_FALSE(w.rate->TryToOpenRate());
    w.clock->actual = kNow + 432001;
    EXPECT_TRUE(w.rate->TryToOpenRate());
}

TEST(RateFeature, ARatingAfterTheResetTimeStaysAndMissingKeysReadZero) {
    {
        RateWorld later;
        later.ovra->dayX = kNow - 100;
        later.rate->PrepareFromLoad({{"rtdt", kNow - 50}, {"ltdt", -1}});  // rated after the reset time
        EXPECT_EQ(later.rate->State().rateDate, kNow - 50);
    }
    RateWorld missing;
    missing.rate->PrepareFromLoad({{"ltdt", -1}});
    EXPECT_EQ(missing.rate->State().rateDate, 0);
    missing.rate->PrepareFromLoad(ordered_json("garbage"));
    EXPECT_EQ(missing.rate->State().rateDate, 0);
}

}  // namespace
