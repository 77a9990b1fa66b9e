/*
 * Tests when RateFeature asks for a rating and what each answer leads to, inside a RateWorld that
 * supplies a settable clock, backend values, an alerts queue and records of analytics, saves and
 * started intents. TryToOpenRate queues the prompt; an answer stores a rating date or a
 * postponement date, and those dates, where -1 means none, decide later requests. They are in
 * seconds, loaded and saved under "rtdt" and "ltdt".
 */
#include <gtest/gtest.h>

#include "tests/framework/rate/RateWorld.h"

namespace {

using nlohmann::ordered_json;
using ratetest::kNow;
using ratetest::RateWorld;
using ratetest::RecordingAnalytics;

TEST(RateFeature, RuleTable) {
    struct Case {
        const char* name;
        std::function<void(RateWorld&)> setup;
        int64_t sessions = 3;
        bool connect = true;
        bool prompt;
    };
    // The first row passes, and the failing rows each spoil one condition, so a wrong result
    // points to that rule. The postponement limit is strict: 432000 s is still too soon and 432001
    // s is enough.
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
        // A fresh world per row keeps one row's clock and backend changes away from the next.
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
    // This reference keeps the alert alive after the release, so it is dropped before the feature
    // is asked whether a prompt is still pending.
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
    // Calls the alert's callback directly, with no view involved. Three stars lead to the support
    // alert, which waits until the prompt is released; four, in the next test, open the store
    // page.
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

    // Ten postponement spans later there is still no prompt: a stored rating blocks it regardless
    // of the time passed.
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
    // Set before loading, because the load compares the dates: a rating at kNow - 200 is older
    // than the reset at kNow - 100, so it is erased and a postponement starting now takes its
    // place.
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
    // Without "rtdt" the rating date reads 0, not the -1 that marks no rating; after loading a
    // JSON string in place of the object it is 0 as well.
    missing.rate->PrepareFromLoad({{"ltdt", -1}});
    EXPECT_EQ(missing.rate->State().rateDate, 0);
    missing.rate->PrepareFromLoad(ordered_json("garbage"));
    EXPECT_EQ(missing.rate->State().rateDate, 0);
}

}  // namespace
