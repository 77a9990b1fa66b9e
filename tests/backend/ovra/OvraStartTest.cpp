/*
 * Follows a launch from OVRA::Start through its server requests to pause, resume and restart, and
 * checks the paths the fake server saw, the flags the facade shows and the state that is saved. A
 * start without a saved record sends /firstcheck and then /version/check, whose answer sets the
 * flags and may ask for /appcheck. Pause writes the state, which a later session reads after
 * Restart. Configuration, defaults and queued answers are set before the start that uses them. The
 * server's list of requests goes on growing across restarts, so later counts include those of
 * earlier sessions.
 */
#include <chrono>

#include "backend/ovra/Common.h"
#include "framework/services/OVRAFeature.h"
#include "platform/engine/GameObject.h"
#include "tests/backend/ovra/OvraHarness.h"

namespace ovratest {
namespace {

using Korvel::OVRA::General::PurchaserType;
using fixtures::Answer;

class OvraStart : public OvraWorld {};

TEST_F(OvraStart, FirstStartRegistersTheDeviceThePauseSavesAndTheNextStartSendsNeither) {
    auto first = Start();
    EXPECT_TRUE(first.ok) << first.message;
    EXPECT_EQ(first.calls, 1);
    // The order matters as well as the set: the device is registered before its version is
    // checked.
    ASSERT_EQ(backend.Paths(), (std::vector<std::string>{"/firstcheck", "/version/check"}));
    const auto check = backend.To("/version/check").at(0);
    EXPECT_EQ(check.Field("first"), "1");
    EXPECT_EQ(check.Field("force_files"), "1");
    EXPECT_TRUE(OVRA::IsStarted());

    // The pause writes the record with not_first_save set. The session after the restart reads it
    // and therefore leaves out both /firstcheck and the "first" field.
    Pause();
    EXPECT_EQ(Records()["state"]["not_first_save"], true);

    Restart();
    auto next = Start();
    EXPECT_TRUE(next.ok);
    ASSERT_EQ(backend.Paths(), (std::vector<std::string>{"/firstcheck", "/version/check", "/version/check"}));
    // Index 1 is the second session's request, because the list still holds the one from the first
    // session. Only "first" depends on the saved record; force_files is sent both times.
    const auto second = backend.To("/version/check").at(1);
    EXPECT_FALSE(second.Field("first"));
    EXPECT_EQ(second.Field("force_files"), "1");
}

TEST_F(OvraStart, OfflineFirstStartFailsWithTheTransportCodeAndTheFrameworkGoesOnOnlyWhenAllowed) {
    struct Case {
        bool workWithoutInternet;
        bool noInternet;
        bool featureStarted;
    };
    // With workWithoutInternet the same transport failure still lets the feature succeed and
    // raises the offline flag. Without it the feature fails and the flag stays down.
    for (const Case c : {Case{true, true, true}, Case{false, false, false}}) {
        SCOPED_TRACE(c.workWithoutInternet);
        Restart();
        auto offline = configuration;
        // Nothing listens on this port, so the request fails in the transport and no HTTP status
        // ever arrives.
        offline.apiUrl = "http://127.0.0.1:" + std::to_string(fixtures::FakeServer::UnusedPort());
        offline.workWithoutInternet = c.workWithoutInternet;
        OVRAFeatureConfig featureConfig;
        featureConfig.ovraConfiguration = offline;
        OVRAFeature feature(featureConfig, std::make_shared<Korvel::OVRA::OVRAAdapter>());
        int successes = 0;
        std::string failure;
        feature.Initialize(
            {}, [&] { ++successes; }, [&](int64_t, const std::string& message) { failure = message; });
        // Either outcome ends the wait, so a wrong one shows up in the checks below and not as a
        // timeout.
        ASSERT_TRUE(session->FramesUntil([&] { return successes > 0 || !failure.empty(); }));
        EXPECT_EQ(OVRA::NoInternetConection(), c.noInternet);
        EXPECT_EQ(successes == 1, c.featureStarted);
        if (!c.featureStarted) {
            // rfind with position 0 tests for a prefix. The feature puts the code in front of the
            // message, and a transport failure has code 0, so the text starts with "0: ".
            EXPECT_EQ(failure.rfind("0: ", 0), 0u) << failure;
        }
    }
}

TEST_F(OvraStart, AfterAnOfflineFirstStartAndAPauseTheNextStartSendsNoFirstcheckButStillFirst) {
    auto offline = configuration;
    offline.apiUrl = "http://127.0.0.1:" + std::to_string(fixtures::FakeServer::UnusedPort());
    auto failed = Start(&offline);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.code, 0);
    EXPECT_TRUE(OVRA::NoInternetConection());
    // The pause saves a record although the launch failed. That record is enough to skip
    // /firstcheck next time, but no version check has succeeded yet, so "first" is sent again. The
    // two decisions must not be merged into one.
    Pause();
    Restart();
    EXPECT_TRUE(Start().ok);
    // The offline attempt went to another port and left no trace here, so the single entry belongs
    // to the second start.
    ASSERT_EQ(backend.Paths(), (std::vector<std::string>{"/version/check"}));
    EXPECT_EQ(backend.To("/version/check")[0].Field("first"), "1");
}

TEST_F(OvraStart, AFailedVersionCheckLeavesTheSdkOfflineOnlyUntilTheBackendAnswersAgain) {
    configuration.workWithoutInternet = true;
    configuration.versionCheckOnResume = true;
    // A 503 with plain text raises the offline flag, just as a failed connection does.
    backend.server.Enqueue("/version/check", Answer::Text(503, "down"));
    EXPECT_FALSE(Start().ok);
    EXPECT_TRUE(OVRA::NoInternetConection());
    // The next request the backend answers (here the version check of a resume) ends it.
    Pause();
    Resume();
    // This becomes true when the server has received the request, which is before the SDK has
    // handled the answer. Settle gives the answer time to arrive, so that the flag is not read too
    // early.
    ASSERT_TRUE(session->FramesUntil([&] { return backend.To("/version/check").size() == 2; }));
    session->Settle();
    EXPECT_FALSE(OVRA::NoInternetConection());
    EXPECT_TRUE(log.Contains("OVRA:: The backend answered: online again."));
}

TEST_F(OvraStart, TheAnswersAdditionalInfoSetsTheFlagsAndMayAskForTheAppInfo) {
    configuration.versionCheckOnResume = true;
    // "q" carries the flags. need_appinfo is not a flag to be read later but a request for one
    // more call, seen below as /appcheck after the version check.
    backend.server.Enqueue("/version/check", Answer::Envelope({{"q",
                                                                {{"need_forced_update", true},
                                                                 {"show_rating", true},
                                                                 {"time_rating_reset", 1700000000},
                                                                 {"need_appinfo", true}}}}));
    ASSERT_TRUE(Start().ok);
    EXPECT_TRUE(OVRA::NeedForceUpdate());
    EXPECT_TRUE(OVRA::RatingEnabled());
    EXPECT_EQ(OVRA::DayXTimestamp(), 1700000000);
    ASSERT_EQ(backend.Paths(), (std::vector<std::string>{"/firstcheck", "/version/check", "/appcheck"}));
    EXPECT_TRUE(log.Contains("OVRA:: Additional App Info sended"));

    // "q" null leaves the flags as they were.
    backend.server.Enqueue("/version/check", Answer::Envelope({{"q", nullptr}}));
    Pause();
    Resume();
    ASSERT_TRUE(session->FramesUntil([&] { return backend.To("/version/check").size() == 2; }));
    session->Settle();
    EXPECT_TRUE(OVRA::NeedForceUpdate());
    EXPECT_EQ(OVRA::DayXTimestamp(), 1700000000);

    // No "q": every flag false or 0, no app info.
    Pause();
    Resume();
    ASSERT_TRUE(session->FramesUntil([&] { return backend.To("/version/check").size() == 3; }));
    session->Settle();
    EXPECT_FALSE(OVRA::NeedForceUpdate());
    EXPECT_FALSE(OVRA::RatingEnabled());
    EXPECT_EQ(OVRA::DayXTimestamp(), 0);
    // Still the one request from the start: neither the null nor the missing "q" asked for the app
    // info again.
    EXPECT_EQ(backend.To("/appcheck").size(), 1u);
}

TEST_F(OvraStart, ARefusedStartNamesWhatIsMissingAndCreatesNothing) {
    auto noKey = configuration;
    noKey.apiKey.reset();
    struct Case {
        const OVRAConfiguration* configuration;
        int64_t code;
        const char* message;
    };
    // A missing configuration is code 3 and a missing apiKey code 2, so a caller can tell the two
    // apart without reading the text.
    for (const Case& c : {Case{nullptr, 3, "There is no configuration provided at."},
                          Case{&noKey, 2, "There is no apiKey provided at."}}) {
        int64_t code = 0;
        std::string message;
        OVRA::Start(c.configuration, nullptr, [&](int64_t k, const std::string& m) {
            code = k;
            message = m;
        });
        // No frame has been pumped since Start, so the refusal has to be reported before Start
        // returns.
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(message, c.message);
        EXPECT_FALSE(OVRA::IsStarted());
        // A started SDK has a hidden object; finding none by this name shows that the refusal came
        // before anything was built.
        EXPECT_EQ(engine::GameObject::Find("OVRA"), nullptr);
    }
    // What every facade operation with a failure callback reports before start.
    int64_t code = 0;
    std::string message;
    // Code and text are handed straight to SafeInvoke here, which pins the number and the wording.
    // The purchase operations themselves are driven before a start in PurchasesTest.cpp.
    Korvel::OVRA::Utils::Common::SafeInvoke(
        [&](int64_t k, const std::string& m) {
            code = k;
            message = m;
        },
        Korvel::OVRA::Utils::FailCode::NotInitializedProperly, Korvel::OVRA::Utils::kNotStartedMessage);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(message, "OVRA is not started yet. Call Start() before any other OVRA calls.");
}

TEST_F(OvraStart, ThePurchaserClassIsTheLastMatchingRowInFileOrder) {
    ASSERT_TRUE(Start().ok);
    EXPECT_FLOAT_EQ(OVRA::StoreTax(), 0.7f);
    struct Case {
        double purchase;
        int64_t days;
        PurchaserType expected;
    };
    // More than one row can match, and the later one wins. With a purchase of 20 the class is
    // DOLPHIN on day 3 and on day 9 alike; without a purchase the days decide between NEWBIE and
    // MEANIE.
    for (const Case& c : {Case{20, 3, PurchaserType::DOLPHIN}, Case{20, 9, PurchaserType::DOLPHIN},
                          Case{0, 9, PurchaserType::MEANIE}, Case{0, 3, PurchaserType::NEWBIE}}) {
        // Puts the largest purchase back to 0. Otherwise the 20 of the first two cases would still
        // count in the last two, which stand for a player who bought nothing.
        Manager()->FromJson(Json{{"max_purchased_price", 0}});
        if (c.purchase > 0) Manager()->AddPurchase(c.purchase);
        // Three days give 3 * 86400 + 3600 = 262800 seconds. The additional hour keeps the time
        // clear of the day boundary, where a small difference would change the count of whole
        // days.
        session->clock->total = c.days * 86400 + 3600;
        EXPECT_EQ(OVRA::GetPurchaserType(), c.expected) << c.purchase << " $, " << c.days << " days";
    }
}

TEST_F(OvraStart, TheLargestPurchaseIsKeptInItsSaveRecord) {
    EXPECT_TRUE(OVRA::ToJson().is_null()) << "nothing to save before start";
    ASSERT_TRUE(Start().ok);
    Manager()->AddPurchase(9.99);
    Manager()->AddPurchase(4.99);
    // The smaller purchase of 4.99 came later but does not replace 9.99: the record holds the
    // maximum, not the latest price.
    EXPECT_EQ(OVRA::ToJson(), (Json{{"max_purchased_price", 9.99}}));
    // Null means that there is no record and leaves the value alone. An empty object is a record
    // without the field and sets the value to 0.
    OVRA::FromJson(nullptr);
    EXPECT_DOUBLE_EQ(Manager()->MaxPurchasedPrice(), 9.99);
    OVRA::FromJson(Json::object());
    EXPECT_DOUBLE_EQ(Manager()->MaxPurchasedPrice(), 0);
    OVRA::FromJson(Json{{"max_purchased_price", 19.99}});
    EXPECT_EQ(OVRA::ToJson(), (Json{{"max_purchased_price", 19.99}}));
}

TEST_F(OvraStart, AResumeRepeatsTheVersionCheckOnlyOnceTheFirstHasEndedAndWhenConfigured) {
    // Before the first check has ended.
    configuration.versionCheckOnResume = true;
    // The delay of 300 ms keeps the first check unanswered while the pause and the resume below
    // take place.
    backend.server.Enqueue("/version/check", Answer::Envelope(Json::object()).Delayed(std::chrono::milliseconds(300)));
    bool done = false;
    OVRA::Start(&configuration, [&] { done = true; }, nullptr);
    // Waits until the server has the request, so the resume certainly falls between the request
    // and its answer.
    ASSERT_TRUE(session->FramesUntil([&] { return backend.To("/version/check").size() == 1; }));
    Pause();
    Resume();
    ASSERT_TRUE(session->FramesUntil([&] { return done; }));
    session->Settle();
    // The resume during the unfinished check was dropped, not postponed: no second request follows
    // even after the first has ended.
    EXPECT_EQ(backend.To("/version/check").size(), 1u);
    // Once it has ended.
    Pause();
    Resume();
    ASSERT_TRUE(session->FramesUntil([&] { return backend.To("/version/check").size() == 2; }));

    // Not configured.
    Restart();
    configuration.versionCheckOnResume = false;
    ASSERT_TRUE(Start().ok);
    Pause();
    Resume();
    session->Settle();
    // Two requests from the first session and one from this start make 3; the resume added none.
    EXPECT_EQ(backend.To("/version/check").size(), 3u);

    // After a failed "firstcheck" the launch never ended.
    RestartFresh();
    configuration.versionCheckOnResume = true;
    // RestartFresh brings /firstcheck back, and its refusal stops the launch before the version
    // check. The total therefore stays at 3, even after the resume.
    backend.server.Enqueue("/firstcheck", Answer::Refusal(500, "down"));
    auto failed = Start();
    EXPECT_EQ(failed.code, 500);
    Pause();
    Resume();
    session->Settle();
    EXPECT_EQ(backend.To("/version/check").size(), 3u);
}

TEST_F(OvraStart, AFailedVersionCheckStillEndsTheLaunchSoAResumeChecksAgain) {
    configuration.versionCheckOnResume = true;
    backend.server.Enqueue("/version/check", Answer::Refusal(500, "down"));
    auto failed = Start();
    EXPECT_EQ(failed.code, 500);
    // The caller gets the failure, yet the launch counts as processed. A refused /firstcheck does
    // not get that far, which is why a resume after it sends nothing.
    EXPECT_TRUE(Manager()->IsLaunchProcessed());
    EXPECT_EQ(backend.To("/version/check").size(), 1u);
    Pause();
    Resume();
    ASSERT_TRUE(session->FramesUntil([&] { return backend.To("/version/check").size() == 2; }));
}

TEST_F(OvraStart, ASecondStartRetiresTheFirstManagerSoOnlyTheNewestSaves) {
    ASSERT_TRUE(Start().ok);
    // This pointer is read again after the second start, so the test relies on a replaced Manager
    // staying alive while its hidden object is gone.
    auto* first = Manager();
    ASSERT_TRUE(Start().ok);
    auto* second = Manager();
    ASSERT_NE(first, second);
    EXPECT_EQ(first->HiddenObject(), nullptr) << "the first Manager's object is destroyed";
    ASSERT_NE(second->HiddenObject(), nullptr);
    // Cleared so that the counts below cover this one pause. If the first Manager still listened,
    // both lines would appear twice.
    log.Clear();
    Pause();
    EXPECT_EQ(log.Count("OVRA:: Pause Application"), 1u);
    EXPECT_EQ(log.Count("OVRA:: State saved"), 1u);
}

TEST_F(OvraStart, AStartReplacedBeforeItsStateFileWasReadStillEndsWithOneCallback) {
    std::vector<std::string> outcomes;
    // Makes a success and a failure callback that write the start's name and its result into one
    // list. The name is copied, but the list is held by reference and has to outlive both
    // callbacks.
    auto record = [&outcomes](const std::string& name) {
        return std::make_pair([&outcomes, name] { outcomes.push_back(name + " ok"); },
                              [&outcomes, name](int64_t code, const std::string&) {
                                  outcomes.push_back(name + " " + std::to_string(code));
                              });
    };
    auto [firstOk, firstFail] = record("first");
    auto [secondOk, secondFail] = record("second");
    OVRA::Start(&configuration, firstOk, firstFail);
    // No frame runs between the two calls, so the first start is replaced while it is still
    // waiting for its state file.
    OVRA::Start(&configuration, secondOk, secondFail);
    ASSERT_TRUE(session->FramesUntil([&] { return outcomes.size() == 2; }));
    // The wait ends at two outcomes; settling afterwards would let a surplus callback show up as a
    // third.
    session->Settle();
    // The replaced start ends with code -1 instead of staying silent. It never reached the
    // network, hence the single /firstcheck below.
    EXPECT_EQ(outcomes, (std::vector<std::string>{"first -1", "second ok"}));
    EXPECT_EQ(backend.To("/firstcheck").size(), 1u);
}

TEST_F(OvraStart, ADefaultsFileThatIsEmptyOrNotAnObjectGivesNoPurchasersAndNoTax) {
    // Three different ways to be unusable: no text, valid JSON of the wrong type, and text that
    // does not parse. Each one is logged and leaves the start successful.
    for (const char* text : {"", "[1, 2]", "not json"}) {
        SCOPED_TRACE(text);
        // Set before Restart, so that the new session begins with this text.
        defaults = std::string(text);
        Restart();
        auto outcome = Start();
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_TRUE(outcome.ok);
        EXPECT_TRUE(Manager()->Purchasers().empty());
        EXPECT_EQ(OVRA::StoreTax(), 0.0f);
        EXPECT_TRUE(log.Contains("is empty or not a JSON object"));
    }
}

}  // namespace
}  // namespace ovratest
