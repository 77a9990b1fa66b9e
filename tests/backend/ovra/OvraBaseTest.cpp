/*
 * Exercises the OVRA SDK from the outside: its logging, stored state, promo codes from the launch
 * link, the privacy sign-up and the adapter that reads facts about the device. The tests build on
 * a shared world with a scripted backend, a replaceable Android bridge and a captured log. In the
 * promo code tests a launch link is set on the bridge, the SDK is started and subscribed to, and
 * pause and resume make it read the link again. A code is sent once there is a subscriber, and the
 * bonus in the answer goes to that subscriber.
 */
#include <memory>

#include "backend/ovra/Codes.h"
#include "backend/ovra/Core.h"
#include "backend/ovra/Module.h"
#include "backend/ovra/OutsideJson.h"
#include "tests/backend/ovra/OvraHarness.h"

namespace ovratest {
namespace {

using Korvel::OVRA::Logger;
using Korvel::OVRA::Modules::ModuleState;
using fixtures::Answer;

class OvraBase : public OvraWorld {};

TEST_F(OvraBase, WithVerboseLoggingOffTheSdkWritesNoLineAtAllNotEvenItsErrors) {
    // Has to be set before Start, which takes the SDK through its configuration.
    configuration.verboseLogging = false;
    backend.server.Enqueue("/firstcheck", Answer::Refusal(500, "down"));
    auto failed = Start();
    EXPECT_EQ(failed.code, 500);
    Pause();
    Logger::LogError(10, "archive");
    Logger::LogRequest("cmd", Json{{"a", 1}});
    // The SDK's logger marks its lines with "OVRA::". The device adapter's warnings use "OVRA:"
    // with one colon and are not what is searched for here.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("OVRA::"), std::string::npos) << line.text;
    EXPECT_TRUE(fs::exists(StateFile())) << "the SDK still works";
}

TEST_F(OvraBase, AnErrorShowsTheNameOfTheSdksOwnCodesAndTheNumberOfAnyOther) {
    Logger::SetVerbose(true);
    struct Case {
        int64_t code;
        const char* shown;
    };
    // The first four have names, -1 among them. 404 comes from outside and 14 has no name, so both
    // print as digits.
    for (const Case& c : {Case{10, "ProcessingArchive"}, Case{1, "NotInitializedProperly"}, Case{-1, "Common"},
                          Case{13, "IncorrectPendingCode"}, Case{404, "404"}, Case{14, "14"}}) {
        // Clearing first makes sure the match comes from this turn's line.
        log.Clear();
        Logger::LogError(c.code, "m");
        EXPECT_TRUE(log.Contains(std::string("OVRA:: Error: code: ") + c.shown + " message: m")) << c.code;
    }
}

TEST_F(OvraBase, ObjectsCarriedInStringsPrintAsNestedObjectsAndKeysAreMasked) {
    struct Case {
        Json parameters;
        const char* printed;
    };
    // The first case carries an object as text, and its quotes and escapes are removed so that it
    // reads as nested. The second shows the cost: backslashes in ordinary text vanish too, so the
    // result is for reading and not for parsing back. In the third, members are masked by their
    // whole name at both depths, so "monkey" keeps its value although it ends in "key".
    for (const Case& c : {
             Case{Json{{"a", "{\"b\":1}"}}, R"({"a":{"b":1}})"},
             Case{Json{{"path", "C:\\dir"}, {"n", 2}}, R"({"path":"C:dir","n":2})"},
             Case{Json{{"ovra_key", "secret-1"}, {"key", "sig"}, {"q", {{"key", "x"}}}, {"monkey", "ok"}},
                  R"({"ovra_key":"***","key":"***","q":{"key":"***"},"monkey":"ok"})"},
         }) {
        EXPECT_EQ(Logger::CleanParameters(Logger::MaskSecrets(c.parameters).dump()), c.printed);
    }
}

// A null pointer and a JSON null leave the state as it was. An empty object does count as data,
// and its missing "active" switches the state off.
TEST_F(OvraBase, AModuleStateReadsOnlyAnObject) {
    ModuleState state;
    state.SetIsActive(true);
    state.DecodeData(nullptr);
    EXPECT_TRUE(state.IsActive());
    const Json null;
    state.DecodeData(&null);
    EXPECT_TRUE(state.IsActive());
    const Json empty = Json::object();
    state.DecodeData(&empty);
    EXPECT_FALSE(state.IsActive());
    const Json active{{"active", true}};
    state.DecodeData(&active);
    EXPECT_TRUE(state.IsActive());
    EXPECT_EQ(state.EncodeData(), active);
}

TEST_F(OvraBase, TheStorageDirectoryIsMadeOnceUnderTheDataFolder) {
    auto& core = Korvel::OVRA::Core::Instance();
    EXPECT_EQ(core.StorageDirectory(), (dir.path / "data" / "ovra").string());
    EXPECT_TRUE(fs::is_directory(OvraDir()));
    // Deleting the folder makes a repeated creation visible: if a later access made it again, the
    // last check would find it.
    fs::remove_all(OvraDir());
    EXPECT_EQ(&Korvel::OVRA::Core::Instance(), &core);
    EXPECT_FALSE(fs::exists(OvraDir())) << "a second access does not touch the folder";
}

// The nesting limit lies somewhere from 200 up to 299: 200 levels are read and 300 are refused.
TEST_F(OvraBase, OutsideJsonNestedTooDeepIsRefusedBeforeParsing) {
    EXPECT_TRUE(Korvel::OVRA::ParseOutsideJson(std::string(300, '[') + std::string(300, ']')).is_discarded());
    EXPECT_FALSE(Korvel::OVRA::ParseOutsideJson(std::string(200, '[') + std::string(200, ']')).is_discarded());
    EXPECT_FALSE(Korvel::OVRA::ParseOutsideJson("{\"a\":\"" + std::string(300, '[') + "\"}").is_discarded())
        << "brackets inside strings do not count";
}

// Promo codes from the launch link.
class PromoCodes : public OvraWorld {
protected:
    // Gains one entry per delivered bonus, so its size shows repeated deliveries.
    std::vector<Json> delivered;

    // Replaces the link the bridge reports. The SDK notices it when it next reads the launch data,
    // for example at a resume.
    void LaunchedWith(const std::string& link) { bridge->launchData = android::Uri::Parse(link); }
    // Has to follow Start, since an earlier subscription is dropped. The callback writes into this
    // fixture.
    void Subscribe() {
        OVRA::SubscribeForBonusData([this](const Json& data) { delivered.push_back(data); });
    }
};

TEST_F(PromoCodes, TheSameLinkOverThreeResumesIsRedeemedOnceAndANewLinkAgain) {
    LaunchedWith("delvmar://open?code=ABC");
    backend.server.Always("/code/use", Answer::Envelope({{"action_data", {{"add", {{"coins", 50}}}}}}));
    ASSERT_TRUE(Start().ok);
    Subscribe();
    ASSERT_TRUE(session->FramesUntil([&] { return delivered.size() == 1; }));
    EXPECT_EQ(backend.To("/code/use").at(0).Field("code"), "ABC");
    EXPECT_EQ(delivered[0], (Json{{"add", {{"coins", 50}}}}));
    // The activity keeps its launch link: every resume reads it again and sends nothing.
    for (int i = 0; i < 3; ++i) {
        Pause();
        Resume();
        // Runs on for a while so that a wrongly repeated request would have time to reach the
        // server before the counts are checked.
        session->Settle();
    }
    EXPECT_EQ(backend.To("/code/use").size(), 1u);
    EXPECT_EQ(delivered.size(), 1u);
    // Nothing is left waiting for delivery once the subscriber has received the bonus.
    EXPECT_EQ(Manager()->CodesState()->PendingBonusData(), std::nullopt);

    // A new link brought the app back: its code is redeemed, once.
    LaunchedWith("delvmar://open?code=XYZ");
    // The first turn redeems the new code and the second proves that it is not sent again.
    for (int i = 0; i < 2; ++i) {
        Pause();
        Resume();
        session->Settle();
    }
    ASSERT_EQ(backend.To("/code/use").size(), 2u);
    EXPECT_EQ(backend.To("/code/use").at(1).Field("code"), "XYZ");
    EXPECT_EQ(delivered.size(), 2u);
}

TEST_F(PromoCodes, AFailedRedemptionIsSentAgainAtTheNextResumeAndThenNoMore) {
    LaunchedWith("delvmar://open?code=ABC");
    // The two answers are used in order: the first request is refused and the second succeeds.
    backend.server.Enqueue("/code/use", Answer::Refusal(500, "busy"));
    backend.server.Enqueue("/code/use", Answer::Envelope({{"action_data", {{"add", {{"coins", 5}}}}}}));
    ASSERT_TRUE(Start().ok);
    Subscribe();
    ASSERT_TRUE(session->FramesUntil([&] { return backend.To("/code/use").size() == 1; }));
    session->Settle();
    EXPECT_TRUE(delivered.empty());
    // The first resume sends the code again. The other two add nothing, so the total stays at two
    // requests.
    for (int i = 0; i < 3; ++i) {
        Pause();
        Resume();
        session->Settle();
    }
    EXPECT_EQ(backend.To("/code/use").size(), 2u);
    EXPECT_EQ(delivered, std::vector<Json>{(Json{{"add", {{"coins", 5}}}})});
}

TEST_F(PromoCodes, TheCodeIsTheDecodedValueOfTheParameterNamedCode) {
    struct Case {
        const char* query;
        std::optional<std::string> code;
    };
    // The name must match as a whole, so "promocode" is not taken. The value is decoded after the
    // query has been split, otherwise the "&" from %26 would cut "A&B C" short. In "code&code=B"
    // the first parameter of that name decides, and it has no value.
    for (const Case& c : {Case{"code=SUMMER", "SUMMER"}, Case{"code=SUMMER&src=mail", "SUMMER"},
                          Case{"src=mail&code=A%26B%20C", "A&B C"}, Case{"promocode=X", std::nullopt},
                          Case{"ref=x", std::nullopt}, Case{"code=", std::nullopt}, Case{"code", std::nullopt},
                          Case{"src=mail&code", std::nullopt}, Case{"code&code=B", std::nullopt}}) {
        EXPECT_EQ(Korvel::OVRA::Modules::Codes::CodesModule::CodeOfQuery(c.query), c.code) << c.query;
    }
}

TEST_F(PromoCodes, WithoutALinkOrACodeNothingIsSentAndTheFailureNamesWhy) {
    ASSERT_TRUE(Start().ok);
    struct Case {
        std::optional<std::string> link;
        int64_t code;
    };
    // 12 means that the launch gave no query at all, and 13 that there is a query without a usable
    // code.
    for (const Case& c : {Case{std::nullopt, 12}, Case{"delvmar://open", 12}, Case{"delvmar://open?ref=x", 13},
                          Case{"delvmar://open?promocode=X", 13}, Case{"delvmar://open?code", 13},
                          Case{"delvmar://open?src=mail&code", 13}, Case{"delvmar://open?code=", 13}}) {
        bridge->launchData = c.link ? std::optional(android::Uri::Parse(*c.link)) : std::nullopt;
        int64_t code = 0;
        // The failure callback runs inside the call, so the code can be checked on the next line.
        // The success callback may be null here.
        Manager()->CodesModule()->CheckPendingQuery(nullptr, [&](int64_t k, const std::string&) { code = k; });
        EXPECT_EQ(code, c.code) << c.link.value_or("no link");
    }
    bridge->FailCall("LaunchIntentData", android::Outcome::Failed(android::BridgeFailure::NoCurrentActivity, "gone"));
    int64_t code = 0;
    Manager()->CodesModule()->CheckPendingQuery(nullptr, [&](int64_t k, const std::string&) { code = k; });
    EXPECT_EQ(code, 12) << "a bridge failure reads as no link";
    // Even with a subscriber present nothing goes out, because the bridge still fails to give a
    // link.
    Subscribe();
    session->Settle();
    EXPECT_TRUE(backend.To("/code/use").empty());
    EXPECT_TRUE(delivered.empty());
}

TEST_F(PromoCodes, AnActionDataThatIsNotAnObjectDeliversNothingAndAMissingOneAnEmptyObject) {
    LaunchedWith("delvmar://open?code=ABC");
    // A null bonus delivers nothing, yet the code counts as redeemed, so the second half of the
    // test needs another link.
    backend.server.Enqueue("/code/use", Answer::Envelope({{"action_data", nullptr}}));
    backend.server.Enqueue("/code/use", Answer::Envelope({{"other", 1}}));
    ASSERT_TRUE(Start().ok);
    Subscribe();
    ASSERT_TRUE(session->FramesUntil([&] { return backend.To("/code/use").size() == 1; }));
    session->Settle();
    EXPECT_TRUE(delivered.empty());
    LaunchedWith("delvmar://open?code=DEF");  // a new link: the same one is not redeemed again
    Pause();
    Resume();
    ASSERT_TRUE(session->FramesUntil([&] { return delivered.size() == 1; }));
    EXPECT_EQ(delivered[0], Json::object());
}

// The early subscription is not kept for later: after Start and a resume still no code is sent.
// Subscribing again is enough to redeem the link, without a further resume.
TEST_F(PromoCodes, ASubscriptionBeforeStartIsIgnored) {
    LaunchedWith("delvmar://open?code=ABC");
    Subscribe();
    ASSERT_TRUE(Start().ok);
    Pause();
    Resume();
    session->Settle();
    EXPECT_TRUE(backend.To("/code/use").empty());
    Subscribe();
    ASSERT_TRUE(session->FramesUntil([&] { return delivered.size() == 1; }));
}

// Privacy sign-up.
class PrivacySignUp : public OvraWorld {};

TEST_F(PrivacySignUp, EveryStatusReachesSuccessAndAFailureKeepsTheServersCode) {
    ASSERT_TRUE(Start().ok);
    backend.server.Enqueue("/privacy/agreement", Answer::Envelope({{"status", 2}}));
    // An answer without "status" is a success as well and reads as status 0.
    backend.server.Enqueue("/privacy/agreement", Answer::Envelope(Json::object()));
    backend.server.Enqueue("/privacy/agreement", Answer::Refusal(31, "no"));
    std::vector<int> statuses;
    int64_t failed = 0;
    // All three calls are open at once. The answers are not expected in a fixed order, so the
    // statuses are sorted before the comparison.
    for (int i = 0; i < 3; ++i)
        OVRA::SignUpPrivacyPolicy(
            "p", "de", [&](GDPRStatus s) { statuses.push_back(static_cast<int>(s)); },
            [&](int64_t code, const std::string&) { failed = code; });
    ASSERT_TRUE(session->FramesUntil([&] { return statuses.size() == 2 && failed != 0; }));
    std::sort(statuses.begin(), statuses.end());
    EXPECT_EQ(statuses, (std::vector<int>{0, 2}));
    EXPECT_EQ(failed, 31);
}

TEST_F(PrivacySignUp, BeforeStartTheFacadeIsSilentAndTheFrameworksAdapterFailsWithMinusOne) {
    int calls = 0;
    // Before Start the facade calls neither callback, so a caller that waits for an answer gets
    // none. The adapter below reports -1 instead.
    OVRA::SignUpPrivacyPolicy("p", "de", [&](GDPRStatus) { ++calls; }, [&](int64_t, const std::string&) { ++calls; });
    int64_t code = 0;
    Korvel::OVRA::OVRAAdapter adapter;
    adapter.SignUpPrivacyPolicy("p", "de", nullptr, [&](int64_t k, const std::string&) { code = k; });
    session->Settle();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(backend.server.Requests().empty());
}

}  // namespace
}  // namespace ovratest

namespace ovratest {
namespace {

using Korvel::OVRA::Native::Android::AndroidAdapter;

class DeviceAdapter : public OvraWorld {};

// The bridge's values are changed between reads, so a value remembered from an earlier read would
// show up as a failure. A link without a query counts the same as no link.
TEST_F(DeviceAdapter, ReadsTheFourFactsFromTheBridgeEveryTime) {
    AndroidAdapter adapter;
    EXPECT_EQ(adapter.DeviceId(), "dev-1");
    EXPECT_EQ(adapter.DeviceOSVersion(), "9");
    EXPECT_EQ(adapter.CurrentLocale(), "ru");
    EXPECT_EQ(adapter.PendingQuery(), std::nullopt) << "opened from the launcher";
    bridge->launchData = android::Uri::Parse("delvmar://open?code=ABC");
    EXPECT_EQ(adapter.PendingQuery(), "code=ABC");
    bridge->launchData = android::Uri::Parse("delvmar://open");
    EXPECT_EQ(adapter.PendingQuery(), std::nullopt);
    bridge->localeCountry = "";
    EXPECT_EQ(adapter.CurrentLocale(), "");
}

TEST_F(DeviceAdapter, TheDesktopBridgesLaunchLinkReachesThePendingQuery) {
    android::DesktopFacts facts;
    facts.launchLink = "delvmar://open?code=SUMMER&src=mail";
    // Takes the place of the test bridge, so the link given in the desktop facts is what the
    // adapter reads. The query comes back whole, without the "?".
    android::ScopedBridge desktop(std::make_shared<android::DesktopAndroidBridge>(facts));
    EXPECT_EQ(AndroidAdapter().PendingQuery(), "code=SUMMER&src=mail");
}

TEST_F(DeviceAdapter, ABridgeFailureGivesNoneAndAWarningAndTheStartStillEnds) {
    // Fails the four calls behind the adapter's four facts. The device id and the query then have
    // no value, while the version and the locale become empty texts.
    for (const char* call : {"SecureAndroidId", "OsRelease", "DefaultLocaleCountry", "LaunchIntentData"})
        bridge->FailCall(call, android::Outcome::Failed(android::BridgeFailure::NoCurrentActivity, "no activity"));
    AndroidAdapter adapter;
    EXPECT_EQ(adapter.DeviceId(), std::nullopt);
    EXPECT_EQ(adapter.DeviceOSVersion(), "");
    EXPECT_EQ(adapter.CurrentLocale(), "");
    EXPECT_EQ(adapter.PendingQuery(), std::nullopt);
    EXPECT_TRUE(log.Contains("OVRA: Cannot read the device id: no activity"));

    // Goes one step further: there is no bridge at all, and Start must still finish and call back
    // exactly once.
    android::ScopedBridge none(nullptr);
    auto outcome = Start();
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(log.Contains("OVRA: No bridge to read the locale"));
    EXPECT_EQ(OVRA::CurrentLocale(), "");
    // Without a device id the field is left out of the request instead of being sent empty.
    EXPECT_FALSE(backend.To("/version/check")[0].Field("udid"));
}

}  // namespace
}  // namespace ovratest
