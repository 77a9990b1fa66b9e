/*
 * Checks how an analytics call becomes one parameter dictionary and is fanned out to a list of
 * adapters. AnalyticsWorld builds the features around a scripted clock, a scripted OVRA and a fake
 * game, so the player id, day and session in the events have fixed values. Two RecordingAdapters
 * keep what reaches them. Tests of the real adapters install recording SDKs through ScopedSdks,
 * which must happen before the world is built because the adapters already call their SDKs while
 * they initialize.
 */
#include <gtest/gtest.h>

#include "framework/analytics/AnalyticsFeature.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFeature.h"
#include "platform/engine/Log.h"
#include "tests/framework/OutsideHarness.h"

namespace {

using sdk::analytics::EventParams;
using sdk::analytics::ParamValue;

// Records what the fan-out hands it, and the identity of each dictionary.
class RecordingAdapter : public Analytics {
public:
    struct Sent {
        std::string name;
        // A copy, since the dictionary arrives by reference and need not outlive the call. An
        // empty optional marks an event sent without parameters, which differs from one sent with
        // an empty dictionary.
        std::optional<EventParams> params;
        // Meant for comparing addresses only; the dictionary behind it may be gone once SendEvent
        // has returned.
        const EventParams* identity = nullptr;
    };
    std::vector<Sent> sent;
    std::vector<std::string> calls;

    void Init() override { calls.push_back("Init"); }
    void SendEvent(const std::string& name, const AnalyticsParams& parameters) override {
        sent.push_back({name, parameters, &parameters});
    }
    void SendEvent(const std::string& name) override { sent.push_back({name, std::nullopt, nullptr}); }
    // The number, text and flag setters stay empty because no test here reads those values from
    // this adapter.
    void AddNumberToUserProfile(const std::string&, double) override {}
    void AddStringToUserProfile(const std::string&, const std::string&) override {}
    void AddBoolToUserProfile(const std::string&, bool) override {}
    void AddCounterToUserProfile(const std::string& key, double value) override {
        // The cast to int makes the entry read "Counter gold 3"; std::to_string on the double
        // would give "3.000000".
        calls.push_back("Counter " + key + " " + std::to_string(static_cast<int>(value)));
    }
    void ReportUserProfile() override { calls.push_back("Report"); }
    void SetUserProfileID(const std::string& id) override { calls.push_back("Id " + id); }
    void ResumeApp() override { calls.push_back("Resume"); }
};

// Keeps the dictionary's own iteration order, so comparing the result checks the order of the keys
// as well as their presence.
std::vector<std::string> Keys(const EventParams& p) {
    std::vector<std::string> keys;
    for (const auto& [k, v] : p) keys.push_back(k);
    return keys;
}

struct AnalyticsWorld {
    std::shared_ptr<RecordingAdapter> first = std::make_shared<RecordingAdapter>();
    std::shared_ptr<RecordingAdapter> second = std::make_shared<RecordingAdapter>();
    std::shared_ptr<outside::ScriptClock> clock = std::make_shared<outside::ScriptClock>();
    std::shared_ptr<outside::ScriptOVRA> ovra = std::make_shared<outside::ScriptOVRA>();
    outside::FakeGameAdapter game;
    // Declared after the fakes and so destroyed before them; the core defaults feature inside is
    // given a raw pointer to game.
    std::unique_ptr<outside::Framework> fw;
    // Owned by fw, so it is valid only as long as the framework lives.
    AnalyticsFeature* analytics = nullptr;

    // With useDefault true, a missing list is replaced by the two recording adapters. With false,
    // nullopt reaches the feature as it is, which is the only way to test an absent list.
    explicit AnalyticsWorld(std::optional<AnalyticsFeature::AdapterList> adapters = std::nullopt, bool useDefault = true) {
        if (useDefault && !adapters) adapters = AnalyticsFeature::AdapterList{first, second};
        fw = std::make_unique<outside::Framework>([&](outside::FeatureList& f, IAppEvents& events) {
            f.push_back(std::make_unique<AnalyticsFeature>(AnalyticsFeatureConfig{}, &events, adapters));
            f.push_back(std::make_unique<ChronometerFeature>(ChronometerFeatureConfig{}, &events, clock));
            f.push_back(std::make_unique<OVRAFeature>(OVRAFeatureConfig{}, ovra));
            f.push_back(std::make_unique<CoreDefaultsFeature>(nullptr, &events, "1.0"));
        });
        analytics = fw->Get<AnalyticsFeature>();
        bool ok = false;
        analytics->Initialize({}, [&] { ok = true; }, nullptr);
        // The check comes straight after the call, so Initialize has to report success before it
        // returns.
        EXPECT_TRUE(ok);
        clock->lastSave = clock->actual;
        auto* core = fw->Get<CoreDefaultsFeature>();
        // The "12" loaded here is the session value the tests later expect in their events.
        core->PrepareFromLoad(nlohmann::ordered_json{{"sncnt", "12"}, {"strt_vrsn", "1.0"}});
        // Connects the game that the player id is taken from; resetting its playerId removes that
        // key from the events.
        core->ConnectWithGame(&game, analytics);
    }
};

TEST(AnalyticsFeature, PostEventGivesBothAdaptersOneDictionaryWithCallerKeysThenCommonOnes) {
    AnalyticsWorld w;
    // Three whole days and 50 seconds: the remainder is cut off, so the event carries day "3".
    w.clock->total = 3 * 86400 + 50;
    // The caller's keys are deliberately not in alphabetical order, so the result shows that "b"
    // stays ahead of "a".
    w.analytics->PostEvent("evt", nlohmann::ordered_json{{"b", "x"}, {"a", 2}}, AdditionalProps{true, true});

    ASSERT_EQ(w.first->sent.size(), 1u);
    ASSERT_EQ(w.second->sent.size(), 1u);
    // Equal addresses prove that the dictionary is built once and shared, not rebuilt or copied
    // for each adapter.
    EXPECT_EQ(w.first->sent[0].identity, w.second->sent[0].identity);
    const EventParams& p = *w.first->sent[0].params;
    EXPECT_EQ(Keys(p), (std::vector<std::string>{"b", "a", "player_id", "config_version", "day", "session"}));
    // A plain int passed through JSON arrives as a 64-bit integer, so it has to be read with
    // Int64().
    EXPECT_EQ(*p.Find("a")->Int64(), 2);
    EXPECT_EQ(*p.Find("player_id")->Text(), "p1");
    EXPECT_EQ(*p.Find("config_version")->Text(), "cfg7");
    ASSERT_NE(p.Find("day")->Text(), nullptr);  // a text
    EXPECT_EQ(*p.Find("day")->Text(), "3");
    ASSERT_NE(p.Find("session")->Int64(), nullptr);  // a 64-bit integer
    EXPECT_EQ(*p.Find("session")->Int64(), 12);
}

TEST(AnalyticsFeature, DuplicateKeysEndOnlyTheirOwnStep) {
    AnalyticsWorld w;
    engine::LogCapture log;
    // Player id and config version are added in one step, day and session in another. The
    // duplicate player_id ends the first step before config_version, while the second still runs.
    w.analytics->PostEvent("evt", nlohmann::ordered_json{{"player_id", "mine"}}, AdditionalProps{true, true});
    const EventParams& p = *w.first->sent.at(0).params;
    EXPECT_EQ(Keys(p), (std::vector<std::string>{"player_id", "day", "session"}));
    // The caller's value wins over the common one.
    EXPECT_EQ(*p.Find("player_id")->Text(), "mine");
    EXPECT_TRUE(log.Contains("player_id"));

    // A duplicate "day" skips "session" but the event still goes out.
    w.analytics->PostEvent("evt2", nlohmann::ordered_json{{"day", "own"}}, AdditionalProps{true, true});
    EXPECT_EQ(Keys(*w.first->sent.at(1).params), (std::vector<std::string>{"day", "player_id", "config_version"}));
}

TEST(AnalyticsFeature, NoPlayerIdStillAddsConfigVersion) {
    AnalyticsWorld w;
    w.game.playerId.reset();
    w.analytics->PostEvent("evt", nlohmann::ordered_json::object(), AdditionalProps{});
    // A missing player id only leaves its own key out. Unlike a duplicate key, it does not end the
    // step, so config_version follows.
    EXPECT_EQ(Keys(*w.first->sent.at(0).params), (std::vector<std::string>{"config_version"}));
}

TEST(AnalyticsFeature, EmptyOrAbsentAdapterListSendsNothing) {
    // A live SDK is installed so that the test would notice an event reaching it without going
    // through an adapter.
    sdk::analytics::ScopedSdks sdks({std::make_shared<sdk::analytics::RecordingAppMetricsSdk>(), nullptr, nullptr});
    for (bool absent : {false, true}) {
        // Passing false stops the world from filling in its recording adapters, so both the empty
        // and the absent list arrive unchanged.
        AnalyticsWorld w(absent ? std::nullopt : std::optional<AnalyticsFeature::AdapterList>(AnalyticsFeature::AdapterList{}), false);
        w.analytics->SetUserProfileID("u");
        w.analytics->SendEvent("a");
        w.analytics->PostEvent("b", nlohmann::ordered_json{{"k", 1}}, AdditionalProps{true, true});
        w.fw->root.NotifyPause();
        // An absent list gives a null pointer and an empty one a valid pointer to no adapters;
        // both send nothing.
        EXPECT_EQ(w.analytics->Adapters() == nullptr, absent);
    }
    // The static_cast holds because the active slot contains the recorder installed at the top of
    // this test.
    auto* metrics = static_cast<sdk::analytics::RecordingAppMetricsSdk*>(sdk::analytics::Active().appMetrics.get());
    EXPECT_TRUE(metrics->events.empty());
    EXPECT_TRUE(metrics->userProfileIds.empty());
}

TEST(AnalyticsFeature, AdvertEventsCarryTheirKeysInOrderAfterTheBasicOnes) {
    AnalyticsWorld w;
    // The locale of the OVRA is the source of the "country" parameter.
    w.ovra->locale = "de";
    w.analytics->AdsRewError("boom", "applovin_max");
    w.analytics->AdsIntStart("applovin_max");
    w.analytics->AdsRewNo();
    ASSERT_EQ(w.first->sent.size(), 3u);
    EXPECT_EQ(w.first->sent[0].name, "ads_rew_error");
    // The error event puts country before platform and the start event below has them the other
    // way round, so each order is checked separately.
    EXPECT_EQ(Keys(*w.first->sent[0].params),
              (std::vector<std::string>{"player_id", "config_version", "error", "country", "platform"}));
    EXPECT_EQ(*w.first->sent[0].params->Find("country")->Text(), "de");
    EXPECT_EQ(Keys(*w.first->sent[1].params),
              (std::vector<std::string>{"player_id", "config_version", "platform", "country"}));
    EXPECT_EQ(w.first->sent[2].name, "ads_rew_no");
}

TEST(AnalyticsFeature, AppEventsAndProfileCallsFanOutInListOrder) {
    AnalyticsWorld w;
    w.analytics->SetUserProfileID("u9");
    w.analytics->AddUserProfileCounter("gold", 3);
    w.fw->root.NotifyPause();
    w.fw->root.NotifyQuit();
    w.fw->root.NotifyResume();
    // "Init" was recorded while the world was being built. The first "Report" comes from the pause
    // and the second from the quit.
    const std::vector<std::string> expected{"Init", "Id u9", "Counter gold 3", "Report", "Report", "Resume"};
    EXPECT_EQ(w.first->calls, expected);
    EXPECT_EQ(w.second->calls, expected);
}

TEST(AnalyticsFeature, RealAdaptersConvertParametersForTheirSdks) {
    auto metrics = std::make_shared<sdk::analytics::RecordingAppMetricsSdk>();
    auto social = std::make_shared<sdk::analytics::RecordingSocialSdk>();
    auto general = std::make_shared<sdk::analytics::RecordingGeneralAnalyticsSdk>();
    sdk::analytics::ScopedSdks sdks({metrics, social, general});
    AnalyticsWorld w(MakeAnalyticsAdapters(nlohmann::ordered_json{"AppMetricaAnalytics", "FacebookAnalytics",
                                                                  nlohmann::ordered_json{{"type", "FirebaseAnalytics"}},
                                                                  "NoSuchAnalytics"}));
    // Four entries give three adapters: a plain name and an object with a "type" are both
    // accepted, and the unknown name is skipped.
    ASSERT_EQ(w.analytics->Adapters()->size(), 3u);
    // Building the world has already activated the social SDK once; the resume further down makes
    // it 2.
    EXPECT_EQ(social->activations, 1);

    // The day object is nested: the general SDK drops it, the others keep it.
    w.analytics->DayHardCurrency("5", "120");
    ASSERT_EQ(general->events.size(), 1u);
    EXPECT_EQ(general->events[0].name, "day_hard_currency");
    std::vector<sdk::analytics::Parameter> basic{{"player_id", std::string("p1")}, {"config_version", std::string("cfg7")}};
    // Only the two basic parameters are left, as the nested object under "5" has no form this SDK
    // accepts.
    EXPECT_EQ(*general->events[0].parameters, basic);
    ASSERT_EQ(metrics->events.size(), 1u);
    EXPECT_EQ(*metrics->events[0].params->Find("5")->Dictionary(), (EventParams{{"amount", "120"}}));

    // Null becomes "null" for the social and general SDKs; 32-bit integers and booleans are dropped by the general one.
    EventParams mixed{{"n", nullptr}, {"i", int32_t{4}}, {"l", int64_t{5}}, {"d", 1.5}, {"b", true}};
    w.analytics->SendEvent("mixed", mixed);
    // Index 1, because the day event sent earlier is number 0. Of five parameters three remain:
    // "i" and "b" are dropped.
    EXPECT_EQ(*general->events[1].parameters,
              (std::vector<sdk::analytics::Parameter>{{"n", std::string("null")}, {"l", int64_t{5}}, {"d", 1.5}}));
    EXPECT_EQ(*social->events[1].params->Find("n")->Text(), "null");
    // The app-metrics SDK receives a real null and not the text "null".
    EXPECT_TRUE(metrics->events[1].params->Find("n")->IsNull());

    // Profile: the app-metrics profile collects and is reported on pause; resume re-activates the app.
    w.analytics->AddUserProfileCounter("c", 2);
    w.fw->root.NotifyPause();
    ASSERT_EQ(metrics->profileReports.size(), 1u);
    // The report holds a single entry, the counter "c" added just before the pause.
    EXPECT_EQ(metrics->profileReports[0].size(), 1u);
    w.fw->root.NotifyResume();
    EXPECT_EQ(social->activations, 2);
    w.analytics->SetUserProfileID("u1");
    EXPECT_EQ(metrics->userProfileIds, std::vector<std::string>{"u1"});
    EXPECT_EQ(general->userIds, std::vector<std::string>{"u1"});
}

TEST(AnalyticsFeature, PurchaseSendsDecimalAmountAndReportsRevenueForAndroidAnswersOnly) {
    auto metrics = std::make_shared<sdk::analytics::RecordingAppMetricsSdk>();
    // The world uses plain recording adapters, so the revenue checked below reaches the
    // app-metrics SDK directly and not through the adapter list.
    sdk::analytics::ScopedSdks sdks({metrics, nullptr, nullptr});
    AnalyticsWorld w;
    w.clock->total = 86400 * 2;
    AnalyticsShopItem item{"gold_pack_1"};
    AnalyticsPurchaseAnswer answer{true, "{receipt}", "sig"};
    // Left empty, so the expected keys are those that Purchase adds itself.
    EventParams extra;
    w.analytics->Purchase("gold_pack_1", 4.99, "250", "first", &extra, &item, &answer);

    const EventParams& p = *w.first->sent.at(0).params;
    EXPECT_EQ(w.first->sent[0].name, "purchase");
    EXPECT_EQ(Keys(p), (std::vector<std::string>{"player_id", "config_version", "product_id", "amount", "day", "session",
                                                 "current_hard_currency", "type_of_purchaser"}));
    EXPECT_EQ(*p.Find("amount")->Text(), "4.99");
    EXPECT_EQ(*p.Find("day")->Text(), "2");
    // The session is a text here, whereas PostEvent sends it as a 64-bit integer.
    EXPECT_EQ(*p.Find("session")->Text(), "12");
    ASSERT_EQ(metrics->revenues.size(), 1u);
    EXPECT_DOUBLE_EQ(metrics->revenues[0].price, 4.99);
    EXPECT_EQ(metrics->revenues[0].currency, "USD");
    EXPECT_EQ(metrics->revenues[0].quantity, 1);
    EXPECT_EQ(metrics->revenues[0].productId, "gold_pack_1");
    EXPECT_EQ(metrics->revenues[0].receiptSignature, "sig");
    // The payload names the store only; the receipt text from the answer is not part of it.
    EXPECT_EQ(metrics->revenues[0].payload, R"({"source":"Google Play"})");

    AnalyticsPurchaseAnswer other{false, "x", "y"};
    // The false flag in the answer rules out the revenue report here, and the missing item does so
    // in the next call. The count therefore stays at 1.
    w.analytics->Purchase("p", 1, "0", "t", nullptr, &item, &other);
    w.analytics->Purchase("p", 1, "0", "t", nullptr, nullptr, &answer);
    EXPECT_EQ(metrics->revenues.size(), 1u);
}

}  // namespace

namespace {

TEST(AnalyticsFeature, AnArrayHoldingBrokenTextStillPostsItsEvent) {
    AnalyticsWorld w;
    // A name cut inside a multi-byte character.
    nlohmann::ordered_json data{{"names", {std::string("ok"), std::string("\xC3")}}};
    // The byte 0xC3 opens a two-byte UTF-8 character whose second byte is missing. The JSON
    // library's default dump throws on such text, so turning the array into a text parameter needs
    // a more tolerant error handling.
    EXPECT_NO_THROW(w.analytics->PostEvent("evt", data, AdditionalProps{}));
    ASSERT_EQ(w.first->sent.size(), 1u);
    const auto* names = w.first->sent[0].params->Find("names");
    ASSERT_NE(names, nullptr);
    ASSERT_NE(names->Text(), nullptr);
    // rfind with position 0 is a starts-with test. What replaces the broken byte is left open on
    // purpose; only the intact first element is pinned.
    EXPECT_EQ(names->Text()->rfind("[\"ok\",", 0), 0u);
}

}  // namespace
