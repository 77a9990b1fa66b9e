/*
 * Exercises the static game clock against a local fake server, a settable device time and a
 * recorded Android bridge that supplies the uptime. A validation sends a salted request, the
 * signed answer arrives while frames run, and the outcome comes back as an event that the fixture
 * records. Frames also feed the second counters, and records written by ToJson are loaded again
 * with FromJson to check the time away. The clock outlives a single case, so loops over cases
 * dispose it and clear the recorded events before they start it again.
 */
#include "backend/clock/TimeModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/clock/TimeModuleAdapter.h"
#include "foundation/core/Security.h"
#include "framework/alerts/AlertsFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "platform/android/RecordingAndroidBridge.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "tests/fixtures/FakeServer.h"
#include "tests/framework/OutsideHarness.h"

namespace {

using namespace std::chrono_literals;
using fixtures::Answer;
using fixtures::FakeServer;
using fixtures::RecordedRequest;
using nlohmann::ordered_json;
using Type = ChronometerEventType;

constexpr const char* kApiKey = "T1xzY2dOueCskne5";
constexpr const char* kPath = "/api/gettime";
constexpr int64_t kServed = 1'700'000'000;
constexpr int64_t kDevice = 1'690'000'000;  // within a year before the served time

// The digest covers time, salt and key joined in that order without separators, as lower-case hex.
// Changing any of the three gives another signature, which the refusal cases below rely on.
std::string Sign(const std::string& time, const std::string& salt, const std::string& key = kApiKey) {
    return Korvel::Utils::Security::GetMD5Hash(time + salt + key, Korvel::Utils::Security::MD5Format::lower);
}

// The endpoint's answer to one request: the time signed over the request's salt.
Answer Signed(const RecordedRequest& request, const std::string& time, bool upper = false, int status = 200) {
    // A request without a salt is signed over an empty one, so the handler still answers instead
    // of throwing.
    std::string key = Sign(time, request.Field("rand_key").value_or(""));
    // Only the case of the hex letters changes, not the digest. The cast to unsigned char is
    // needed because toupper is undefined for negative char values.
    if (upper)
        for (auto& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return Answer::Json({{"response", {{"time", time}, {"out_key", key}}}}, status);
}

// Holds everything the static clock reads from outside: the uptime in the bridge, the device time
// and the server. Tests change these between calls to move time without waiting for it.
class ClockTest : public ::testing::Test {
protected:
    ClockTest() {
        // The source reads the member at each call, so a test that changes the device time is seen
        // at once. It captures this and must be removed before the fixture goes.
        TimeModule::SetDeviceUtcSource([this] { return device; });
        // 5000 s of uptime leaves room for records saved at a lower uptime, while a higher saved
        // value can still stand for a device restart.
        bridge->elapsedRealtimeMillis = 5'000'000;
    }
    ~ClockTest() override {
        // The destructor body runs before the members are destroyed, so the clock lets go of its
        // listener, which writes to events, while that vector still exists.
        TimeModule::Dispose();
        TimeModule::SetDeviceUtcSource(nullptr);
    }

    // A fresh engine and registry (the clock of the old engine is forgotten first).
    outside::Framework& Rebuild(const std::function<void(outside::FeatureList&, IAppEvents&)>& build) {
        TimeModule::Dispose();
        // The old framework is destroyed first; a plain assignment would build the new one while
        // the old one was still alive.
        fw.reset();
        fw = std::make_unique<outside::Framework>(build);
        return *fw;
    }

    TimeModuleParams Params(bool offline, std::optional<std::string> url = std::nullopt) {
        TimeModuleParams p;
        // Only a missing url selects the fake server. An empty string is a value of its own and is
        // passed on unchanged.
        p.url = url ? *url : server.Url(kPath);
        p.apiKey = kApiKey;
        p.workWithoutInternet = offline;
        return p;
    }
    // A clock whose events are recorded.
    void Start(const TimeModuleParams& params) {
        // Init has to come first: a listener added before it is refused with a warning, as
        // MisuseOnlyWarns shows.
        TimeModule::Init(params);
        TimeModule::AddChronometerUpdate([this](TimeModule* sender, const ChronometerEventArgs& args) {
            EXPECT_EQ(sender, TimeModule::Instance());
            EXPECT_EQ(args.message, ChronometerEventTypeName(args.eventType));
            events.push_back(args.eventType);
        });
    }
    // Validates and waits for the outcome.
    Type ValidateNow() {
        // The count is taken before Validate so that an event raised inside the call itself is not
        // missed. If no event comes, the expectation fails and InternalError is returned, which
        // keeps back() from being called on an empty vector.
        const size_t before = events.size();
        TimeModule::Validate();
        EXPECT_TRUE(framework().FramesUntil([&] { return events.size() > before; }));
        return events.size() > before ? events.back() : Type::InternalError;
    }
    void ServeTime(std::string time = std::to_string(kServed)) {
        // The time is captured by value because the handler runs later, after this function has
        // returned.
        server.Handle(kPath, [time](const RecordedRequest& r) { return Signed(r, time); });
    }
    void Uptime(int64_t seconds) { bridge->elapsedRealtimeMillis = seconds * 1000; }
    // Whole seconds only: 5,000,999 ms would read as 5000.
    int64_t Uptime() const { return bridge->elapsedRealtimeMillis / 1000; }

    // The bridge is declared before the scope that installs it and before the framework, so it is
    // destroyed after both.
    std::shared_ptr<android::RecordingAndroidBridge> bridge = std::make_shared<android::RecordingAndroidBridge>();
    android::ScopedBridge scopedBridge{bridge};
    std::unique_ptr<outside::Framework> fw =
        std::make_unique<outside::Framework>([](outside::FeatureList&, IAppEvents&) {});
    outside::Framework& framework() { return *fw; }
    FakeServer server;
    int64_t device = kDevice;
    std::vector<Type> events;
};

TEST_F(ClockTest, WholeSecondsAreCountedOverFramesAndTheFractionIsKept) {
    Start(Params(true));
    std::vector<int64_t> sessions;
    for (int i = 0; i < 4; ++i) {
        // Each frame adds 0.75 s to the fraction and moves whole seconds to the counters: 0.75
        // counts 0, 1.5 counts 1 and keeps 0.5, 1.25 counts 1 and keeps 0.25, and 1.0 counts 1 and
        // keeps nothing.
        framework().Frame(0.75);
        sessions.push_back(TimeModule::SessionTime());
    }
    EXPECT_EQ(sessions, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_FLOAT_EQ(TimeModule::Instance()->Timer(), 0.0f);

    // One long frame can yield several seconds: 2.7 adds 2 to the 3 counted so far and leaves 0.7
    // in the timer.
    framework().Frame(2.7);  // a stall
    EXPECT_EQ(TimeModule::SessionTime(), 5);
    EXPECT_EQ(TimeModule::AfterResumeTime(), 5);
    EXPECT_EQ(TimeModule::Instance()->SpendedTime(), 5);
    EXPECT_EQ(TimeModule::TotalTime(), 5);
    EXPECT_NEAR(TimeModule::Instance()->Timer(), 0.7f, 1e-5);
    // Not valid yet: the device's time.
    EXPECT_EQ(TimeModule::ActualTime(), kDevice);
}

TEST_F(ClockTest, OnlyASignedNumericTimeIsAcceptedWhateverTheStatus) {
    // Each case names the outcome without offline play; the loop derives the offline one from it.
    struct Case {
        const char* name;
        std::function<Answer(const RecordedRequest&)> answer;
        Type strict;  // without offline play
    };
    const std::string t = std::to_string(kServed);
    const Case cases[] = {
        {"signed", [t](const RecordedRequest& r) { return Signed(r, t); }, Type::Validated},
        {"upper-case signature", [t](const RecordedRequest& r) { return Signed(r, t, true); }, Type::Validated},
        {"HTTP 500 with a signed body", [t](const RecordedRequest& r) { return Signed(r, t, false, 500); },
         Type::Validated},
        {"time abc", [](const RecordedRequest& r) { return Signed(r, "abc"); }, Type::ServerAnswerNotCorrect},
        {"empty time", [](const RecordedRequest& r) { return Signed(r, ""); }, Type::ServerAnswerNotCorrect},
        {"wrong key",
         [t](const RecordedRequest& r) {
             return Answer::Json({{"response", {{"time", t}, {"out_key", Sign(t, *r.Field("rand_key"), "other")}}}});
         },
         Type::ServerAnswerNotCorrect},
        {"signed over another salt",
         [t](const RecordedRequest&) { return Answer::Json({{"response", {{"time", t}, {"out_key", Sign(t, "1")}}}}); },
         Type::ServerAnswerNotCorrect},
        {"no response", [](const RecordedRequest&) { return Answer::Json({{"time", "1"}}); },
         Type::ServerAnswerNotCorrect},
        {"not JSON", [](const RecordedRequest&) { return Answer::Text(200, "<html>1700000000</html>"); },
         Type::ServerAnswerNotCorrect},
        {"HTTP 404 empty", [](const RecordedRequest&) { return Answer::Text(404, ""); }, Type::ServerAnswerNotCorrect},
    };
    for (bool offline : {false, true}) {
        for (const auto& c : cases) {
            TimeModule::Dispose();
            events.clear();
            server.Handle(kPath, c.answer);
            Start(Params(offline));
            // Offline play turns a refusal into ValidatedOffline but leaves a confirmed time as
            // Validated.
            const Type expected = c.strict == Type::Validated || !offline ? c.strict : Type::ValidatedOffline;
            EXPECT_EQ(ValidateNow(), expected) << c.name << " offline " << offline;
            // ValidatedOffline lets the game go on yet does not make the clock valid, so the
            // device's time stays in use and the server time stays 0.
            EXPECT_EQ(TimeModule::IsValid(), expected == Type::Validated) << c.name;
            const auto query = server.Last().queryFields;
            // The salt is the only thing sent; a further query field would fail here.
            ASSERT_EQ(query.size(), 1u);
            EXPECT_EQ(query[0].first, "rand_key");
            if (expected == Type::Validated) {
                EXPECT_EQ(TimeModule::ActualTime(), kServed) << c.name;
            } else {
                EXPECT_EQ(TimeModule::ActualTime(), kDevice) << c.name;
                EXPECT_EQ(TimeModule::Instance()->ServerTime(), 0) << c.name;
            }
        }
    }
}

TEST_F(ClockTest, AnAnswerLongerThan64KiBIsNotATimeAnswer) {
    const std::string t = std::to_string(kServed);
    // A signed answer padded to exactly `bytes`.
    auto padded = [t](size_t bytes) {
        return [t, bytes](const RecordedRequest& r) {
            const std::string head = R"({"response":{"time":")" + t + R"(","out_key":")" +
                                     Sign(t, r.Field("rand_key").value_or("")) + R"("},"pad":")";
            const std::string tail = "\"}";
            // The padding is worked out per request because the head contains the signature and
            // the total must be exact. bytes has to be at least the head plus the tail, or the
            // unsigned subtraction wraps.
            return Answer::Text(200, head + std::string(bytes - head.size() - tail.size(), ' ') + tail,
                                "application/json");
        };
    };
    // Both bodies are validly signed JSON, so only the length separates them: 65536 bytes are
    // still accepted and 65537 are not.
    const struct {
        size_t bytes;
        Type outcome;
    } cases[] = {{64 * 1024, Type::Validated}, {64 * 1024 + 1, Type::ServerAnswerNotCorrect}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        TimeModule::Dispose();
        events.clear();
        server.Handle(kPath, padded(c.bytes));
        Start(Params(false));
        EXPECT_EQ(ValidateNow(), c.outcome);
        EXPECT_EQ(TimeModule::ActualTime(), c.outcome == Type::Validated ? kServed : kDevice);
    }
}

// A signed answer outside the sane window is a wrong answer: it never becomes the trusted time.
TEST_F(ClockTest, ASignedTimeOutsideTheSaneWindowIsAWrongAnswer) {
    constexpr int64_t kYear = 365 * 86400;
    struct Case {
        const char* name;
        int64_t time;
        bool accepted;
    };
    // Both edges are tested one second apart. With the device at 1,690,000,000 and a year of
    // 31,536,000 s, 1,721,536,000 is the last time accepted. At the lower edge, a time one second
    // before releaseEpoch is refused.
    const Case cases[] = {
        {"the largest time", std::numeric_limits<int64_t>::max(), false},
        {"the smallest time", std::numeric_limits<int64_t>::min(), false},
        {"zero", 0, false},
        {"just before the release", TimeModuleParams{}.releaseEpoch - 1, false},
        {"the device's time", kDevice, true},
        {"a year ahead of the device", kDevice + kYear, true},
        {"a year and a second ahead", kDevice + kYear + 1, false},
        {"fifty years ahead", kDevice + 50 * kYear, false},
    };
    for (bool offline : {false, true}) {
        for (const auto& c : cases) {
            TimeModule::Dispose();
            events.clear();
            ServeTime(std::to_string(c.time));
            Start(Params(offline));
            // The capture starts just before the validation and ends with the case, so a warning
            // from one case cannot satisfy the next.
            engine::LogCapture log;
            const Type expected = c.accepted ? Type::Validated
                                  : offline  ? Type::ValidatedOffline
                                             : Type::ServerAnswerNotCorrect;
            EXPECT_EQ(ValidateNow(), expected) << c.name << " offline " << offline;
            EXPECT_EQ(TimeModule::ActualTime(), c.accepted ? c.time : kDevice) << c.name;
            // The warning is expected with offline play too, where the outcome alone would not
            // show why the answer was refused.
            EXPECT_EQ(log.Contains("lies outside the sane window"), !c.accepted) << c.name;
            // The sums of times stay sane: a save and the time since it.
            framework().Frame(1.0);
            TimeModule::Instance()->ToJson();
            EXPECT_GE(TimeModule::TimeFromLastSave(), 0) << c.name;
            EXPECT_LT(TimeModule::TotalTime(), kYear) << c.name;
        }
    }
}

// The played time is the measured running time: a clock answer years ahead moves the total (the
// time away) but never the played time, also when the answers swing back and forth.
TEST_F(ClockTest, PlayedTimeGrowsByTheRunningTimeOnlyWhateverTheServerSays) {
    constexpr int64_t kTenYears = int64_t{3650} * 86400;
    auto params = Params(true);
    // The window is measured from the device's time, which stays at kDevice, so twenty years ahead
    // leaves room for a ten-year jump.
    params.maxAheadOfDevice = 2 * kTenYears;  // the window lets the jump through
    ServeTime(std::to_string(kDevice));
    Start(params);
    ASSERT_EQ(ValidateNow(), Type::Validated);
    framework().Frame(5.0);
    auto record = TimeModule::Instance()->ToJson();
    EXPECT_EQ(record["pltm"], "5");

    int64_t running = 5;
    // The times go ahead, back and ahead again. Both jumps ahead add about ten years to the total;
    // the step back finds a save in the future and adds nothing.
    for (int64_t served : {kDevice + kTenYears, kDevice, kDevice + kTenYears}) {
        // A restart on the last record; the endpoint answers with the next time.
        TimeModule::Dispose();
        events.clear();
        ServeTime(std::to_string(served));
        Start(params);
        // Validated before the record is loaded, so that the time away is measured by the server's
        // time and the jump really reaches the total.
        ASSERT_EQ(ValidateNow(), Type::Validated);
        TimeModule::Instance()->FromJson(record);
        framework().Frame(3.0);
        // The played time goes 5, 8, 11, 14: three seconds per round, whatever was served.
        running += 3;
        EXPECT_EQ(TimeModule::PlayedTime(), running) << served;
        record = TimeModule::Instance()->ToJson();
        EXPECT_EQ(record["pltm"], std::to_string(running));
    }
    // The total counts the time away: the jump ahead (twice, with the swing back between).
    EXPECT_GE(TimeModule::TotalTime(), 2 * kTenYears);

    // A record written before the played time was kept starts it at its total.
    TimeModule::Instance()->FromJson(ordered_json{{"tt", "777"}});
    EXPECT_EQ(TimeModule::PlayedTime(), 777);
    // A negative played time is damage, not absence: it reads as 0 and does not fall back to the
    // total of 777.
    TimeModule::Instance()->FromJson(ordered_json{{"tt", "777"}, {"pltm", "-5"}});
    EXPECT_EQ(TimeModule::PlayedTime(), 0);
}

TEST_F(ClockTest, AnUnreachableEndpointIsNotAvailable) {
    // Nothing listens on an unused local port, so the request gets no answer at all.
    const std::string closed = "http://127.0.0.1:" + std::to_string(FakeServer::UnusedPort()) + kPath;
    for (const std::string& url : {closed, std::string()}) {  // empty: the shipped address
        for (bool offline : {false, true}) {
            TimeModule::Dispose();
            events.clear();
            Start(Params(offline, url));
            // No answer and a wrong answer are different outcomes: this is ServerNotAvailable,
            // while a reply with bad content gives ServerAnswerNotCorrect. Offline play maps both
            // to ValidatedOffline.
            EXPECT_EQ(ValidateNow(), offline ? Type::ValidatedOffline : Type::ServerNotAvailable) << url;
            EXPECT_FALSE(TimeModule::IsValid());
        }
    }
}

TEST_F(ClockTest, AnAnswerSlowerThanFiveSecondsIsATimeOut) {
    server.Handle(kPath, [](const RecordedRequest& r) { return Signed(r, "1700000000").Delayed(6s); });
    Start(Params(false));
    const auto began = std::chrono::steady_clock::now();
    TimeModule::Validate();
    // This wait lasts for seconds of real time, so it gets a far larger frame limit than the other
    // waits.
    ASSERT_TRUE(framework().FramesUntil([&] { return !events.empty(); }, 100000));
    EXPECT_EQ(events.back(), Type::ServerNotAvailable);
    // An immediate connection failure would raise the same event, so the elapsed time is what
    // proves a time-out. 100 ms of tolerance is allowed below five seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - began, 4900ms);
}

TEST_F(ClockTest, AConfirmedTimeAdvancesByTheCountedSecondsAndEachValidationAsksAgain) {
    ServeTime();
    Start(Params(false));
    ASSERT_EQ(ValidateNow(), Type::Validated);
    // Frames run during the wait may already have counted seconds, and these are part of the
    // actual time, so they are added to the expected value.
    const int64_t counted = TimeModule::Instance()->SpendedTime();
    framework().Frame(3.0);
    EXPECT_EQ(TimeModule::ActualTime(), kServed + counted + 3);
    ServeTime("1710000000");  // within a year of the device's clock
    TimeModule::Validate();
    EXPECT_FALSE(TimeModule::IsValid());  // while the request runs
    // Validity was dropped when the request started, so its return means that the second answer
    // has arrived.
    ASSERT_TRUE(framework().FramesUntil([&] { return TimeModule::IsValid(); }));
    EXPECT_EQ(TimeModule::Instance()->ServerTime(), 1'710'000'000);
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(ClockTest, PausesShorterThanTheLimitAreBridgedLongerOnesInvalidate) {
    for (bool offline : {true, false}) {
        // The limit itself no longer counts as short: 119 s are bridged and 120 s invalidate the
        // clock.
        for (int64_t gap : {119, 120}) {
            TimeModule::Dispose();
            events.clear();
            ServeTime();
            Start(Params(offline));
            ASSERT_EQ(ValidateNow(), Type::Validated);
            auto pause = TimeModule::RequestPauseHandler();
            ASSERT_TRUE(pause);
            EXPECT_FALSE(TimeModule::RequestPauseHandler());  // handed out once
            const size_t requests = server.RequestCount();
            const int64_t actual = TimeModule::ActualTime();
            const int64_t total = TimeModule::TotalTime();
            pause(true);
            // Only the uptime moves while the device's time stands still, so the length of a pause
            // must come from the uptime.
            Uptime(Uptime() + gap);
            pause(false);
            const std::string name = "gap " + std::to_string(gap) + " offline " + std::to_string(offline);
            if (gap == 119) {
                // The single event is the first validation: a bridged pause raises nothing and
                // asks the server nothing.
                EXPECT_EQ(events.size(), 1u) << name;
                EXPECT_EQ(server.RequestCount(), requests) << name;
                EXPECT_TRUE(TimeModule::IsValid()) << name;
                EXPECT_EQ(TimeModule::ActualTime(), actual + 119) << name;
                EXPECT_EQ(TimeModule::AfterResumeTime(), 119) << name;
                continue;
            }
            ASSERT_EQ(events.size(), 2u) << name;
            EXPECT_EQ(events[1], Type::Invalidated) << name;
            EXPECT_EQ(TimeModule::ActualTime(), kDevice) << name;
            // The 120 s still enter the total when offline play is allowed; without it they are
            // not counted.
            EXPECT_EQ(TimeModule::TotalTime(), total + (offline ? 120 : 0)) << name;
            // With offline play a new request is under way; without, nothing is asked.
            framework().FramesUntil([&] { return server.RequestCount() > requests && events.size() > 2; }, 200);
            // The result of the wait above is not asserted because without offline play its
            // condition cannot come true. It then just runs out its 200 frames, which gives an
            // unwanted request time to show up.
            EXPECT_EQ(server.RequestCount(), requests + (offline ? 1 : 0)) << name;
        }
    }
}

TEST_F(ClockTest, ARestartOfTheDeviceDuringAPauseIsNeverBridged) {
    ServeTime();
    Start(Params(true));
    ASSERT_EQ(ValidateNow(), Type::Validated);
    auto pause = TimeModule::RequestPauseHandler();
    Uptime(100000);
    pause(true);
    // The difference is 50 - 100000 = -99950 s. That is below the pause limit, so comparing the
    // difference alone would bridge it; an uptime that went backwards has to be recognised as a
    // restart.
    Uptime(50);  // restarted: the uptime starts again
    const int64_t total = TimeModule::TotalTime();
    pause(false);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1], Type::Invalidated);
    EXPECT_EQ(TimeModule::TotalTime(), total + 50);  // the uptime since the restart

    // An uptime the platform cannot tell reads as 0, with a warning.
    engine::LogCapture log;
    bridge->FailCall("ElapsedRealtimeMillis", android::Outcome::Failed(android::BridgeFailure::Other, "no clock"));
    EXPECT_EQ(TimeModule::TimeSinceSystemStartup(), 0);
    EXPECT_TRUE(log.Contains("the device uptime is not available: no clock"));
}

TEST_F(ClockTest, TheEnginesPauseDrivesTheClockUntilTheOwnerTakesThePauseInput) {
    ServeTime();
    Start(Params(true));
    ASSERT_EQ(ValidateNow(), Type::Validated);
    auto* behaviour = TimeModule::Instance()->Chronometer();
    ASSERT_NE(behaviour, nullptr);
    behaviour->OnApplicationPause(true);
    // 30 s are below the pause limit, so this pause is bridged and appears in the time since the
    // resume.
    Uptime(Uptime() + 30);
    behaviour->OnApplicationPause(false);
    EXPECT_EQ(TimeModule::AfterResumeTime(), 30);
    auto pause = TimeModule::RequestPauseHandler();
    behaviour->OnApplicationPause(true);  // ignored from now on
    // 500 s would invalidate the clock if the component still handled the pause, so the unchanged
    // values below prove that it was ignored.
    Uptime(Uptime() + 500);
    behaviour->OnApplicationPause(false);
    EXPECT_EQ(TimeModule::AfterResumeTime(), 30);
    EXPECT_TRUE(TimeModule::IsValid());
}

TEST_F(ClockTest, TheRecordIsWrittenInOrderAndANullSaveTimeMeansUnconfirmed) {
    ServeTime();
    Start(Params(true));
    framework().Frame(4.0);
    // Moves the 4 s of the session into the stored sum and starts the session at 0, while the
    // total runs on. The record below therefore holds 4, 2 and a total of 6.
    TimeModule::Instance()->ResetSessionTime();
    framework().Frame(2.0);
    Uptime(7000);
    ordered_json record = TimeModule::Instance()->ToJson();
    std::vector<std::string> keys;
    // ordered_json keeps the order of insertion, so the keys come out in the order in which the
    // clock wrote them.
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"ldsnsnntn", "ssntm", "ltsvtm", "ltsvtmsss", "tt", "stofft", "pltm"}));
    EXPECT_EQ(record["ldsnsnntn"], "4");
    EXPECT_EQ(record["ssntm"], "2");
    EXPECT_EQ(record["ltsvtm"], "NULL");  // not valid
    EXPECT_EQ(record["ltsvtmsss"], "7000");
    EXPECT_EQ(record["tt"], "6");
    // -1 means that no offline start has been set. Unlike the counters, this field is a number and
    // not a string.
    EXPECT_EQ(record["stofft"], -1);
    EXPECT_EQ(record["pltm"], "6");

    ASSERT_EQ(ValidateNow(), Type::Validated);
    const int64_t actual = TimeModule::ActualTime();
    EXPECT_EQ(TimeModule::Instance()->ToJson()["ltsvtm"], std::to_string(actual));
    // ToJson does more than read: it also notes the moment of the save, which LastSaveTime then
    // returns.
    EXPECT_EQ(TimeModule::LastSaveTime(), actual);
    engine::Application::SetInternetReachable(false);
    // The clock was validated above, but without network a save is still written as unconfirmed.
    EXPECT_EQ(TimeModule::Instance()->ToJson()["ltsvtm"], "NULL");
    // Reachability is static state, so it is put back for the tests that follow.
    engine::Application::SetInternetReachable(true);
}

TEST_F(ClockTest, ALoadAddsTheTimeAwayOnceAndMeasuresItByServerTimeOrUptime) {
    ServeTime();
    Start(Params(true));
    ASSERT_EQ(ValidateNow(), Type::Validated);
    const int64_t now = TimeModule::ActualTime();
    // Only the save time and the saved uptime vary; the fixed counters make the expected sums easy
    // to follow, such as 50 + 7 = 57 s online.
    auto record = [&](const char* saved, int64_t uptime) {
        return ordered_json{{"ldsnsnntn", "50"}, {"ssntm", "7"},      {"ltsvtm", saved},
                            {"ltsvtmsss", std::to_string(uptime)}, {"tt", "1000"}};
    };
    // Valid clock, saved at a confirmed time: the server's time since, whatever the device says.
    const std::string savedAt = std::to_string(now - 600);
    // The saved uptime is only 5 s old while the saved server time is 600 s old, so a result of
    // 600 shows which of them was used.
    TimeModule::Instance()->FromJson(record(savedAt.c_str(), Uptime() - 5));
    EXPECT_EQ(TimeModule::TimeFromLastSave(), 600);
    EXPECT_EQ(TimeModule::TotalTime(), 1600);
    EXPECT_EQ(TimeModule::TotalTime(), 1600);  // read twice, added once
    EXPECT_EQ(TimeModule::OnlineTime(), 57);
    EXPECT_EQ(TimeModule::Instance()->StartOfflineTime(), 1600);  // no "stofft": the restored total

    // Saved without network: the uptime difference; after a device restart the uptime itself.
    TimeModule::Instance()->FromJson(record("NULL", Uptime() - 40));
    EXPECT_EQ(TimeModule::LastSaveTime(), 0);
    EXPECT_EQ(TimeModule::TimeFromLastSave(), 40);
    EXPECT_EQ(TimeModule::TotalTime(), 1040);
    // A saved uptime above the current one can only come from before a restart, so the time away
    // is taken as the whole uptime since then.
    TimeModule::Instance()->FromJson(record("NULL", Uptime() + 100));
    EXPECT_EQ(TimeModule::TimeFromLastSave(), Uptime());
    // Saved within the same second of uptime: no time away, not a restart.
    TimeModule::Instance()->FromJson(record("NULL", Uptime()));
    EXPECT_EQ(TimeModule::TimeFromLastSave(), 0);

    // A save "in the future" is no time away; a damaged counter reads as 0.
    const std::string future = std::to_string(now + 300);
    TimeModule::Instance()->FromJson(record(future.c_str(), 0));
    EXPECT_EQ(TimeModule::TimeFromLastSave(), 0);
    // "12x" is not read as 12: a counter with trailing characters counts as damaged.
    TimeModule::Instance()->FromJson(ordered_json{{"tt", "12x"}, {"stofft", 5}});
    EXPECT_EQ(TimeModule::TotalTime(), 0);
    EXPECT_EQ(TimeModule::Instance()->StartOfflineTime(), 5);
    TimeModule::Instance()->FromJson(nullptr);  // changes nothing
    EXPECT_EQ(TimeModule::Instance()->StartOfflineTime(), 5);
}

TEST_F(ClockTest, CountersAtTheirLimitsInADamagedRecordSaturateInsteadOfWrapping) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const std::string most = std::to_string(kMax);
    const std::string least = std::to_string(std::numeric_limits<int64_t>::min());
    ServeTime(most);
    // A window wide enough to take the largest time: the sums themselves must hold.
    auto params = Params(true);
    params.maxAheadOfDevice = kMax;
    Start(params);
    auto* clock = TimeModule::Instance();
    // Not valid: measured by the uptime against a saved uptime far below it.
    clock->FromJson(ordered_json{{"tt", most}, {"ldsnsnntn", most}, {"ltsvtmsss", least}, {"stofft", least}});
    EXPECT_EQ(TimeModule::TimeFromLastSave(), kMax);
    EXPECT_EQ(TimeModule::TotalTime(), kMax);
    framework().Frame(2.0);
    // Adds the session's seconds to a stored sum that is already at the maximum; the online time
    // must stay there.
    clock->ResetSessionTime();
    EXPECT_EQ(TimeModule::TotalTime(), kMax);
    EXPECT_EQ(TimeModule::OnlineTime(), kMax);
    int passed = 0;
    // The offline time is the largest total minus the smallest start. Wrapped, that would be -1
    // and open the gate; saturated, it lies beyond the limit and keeps the gate closed.
    clock->CheckOffline([&] { ++passed; });
    EXPECT_EQ(passed, 0);  // played offline far beyond the limit

    // Valid at the largest time: measured by the server's time against a save far in the past.
    ASSERT_EQ(ValidateNow(), Type::Validated);
    // Two more seconds on top of the largest served time must leave the actual time where it is.
    framework().Frame(2.0);
    EXPECT_EQ(TimeModule::ActualTime(), kMax);
    clock->FromJson(ordered_json{{"tt", "5"}, {"ltsvtm", least}});
    EXPECT_EQ(TimeModule::TimeFromLastSave(), kMax);
    EXPECT_EQ(TimeModule::TotalTime(), kMax);
}

TEST_F(ClockTest, ASaveWhileNotValidDoesNotMakeTheNextConfirmationReplayTheEpoch) {
    ServeTime();
    Start(Params(true));
    framework().Frame(10.0);
    Uptime(9000);
    EXPECT_EQ(TimeModule::Instance()->ToJson()["ltsvtm"], "NULL");
    // 0 stands for "no confirmed save time". Taken as a real time it would make the time away the
    // whole span since 1970.
    EXPECT_EQ(TimeModule::LastSaveTime(), 0);
    ASSERT_EQ(ValidateNow(), Type::Validated);
    // The save was made at 9000 s of uptime and the clock is read at 9030 s.
    Uptime(9030);
    EXPECT_EQ(TimeModule::TimeFromLastSave(), 30);  // by the uptime, not 1.7e9 s
}

TEST_F(ClockTest, TheStartUpGateHoldsBehindTheAlertUntilATimeIsConfirmed) {
    // Done before Start because Rebuild disposes the clock. The gate needs the alerts feature to
    // have somewhere to show its error.
    auto& gated = Rebuild([](outside::FeatureList& list, IAppEvents&) {
        list.push_back(std::make_unique<AlertsFeature>(nullptr));
    });
    FeaturesInitData data;
    data.alertsRoot = AlertsRoot{true, "alerts"};
    auto* alerts = gated.Get<AlertsFeature>();
    alerts->Initialize(data, nullptr, nullptr);

    server.Handle(kPath, [](const RecordedRequest&) { return Answer::Text(503, "down"); });
    Start(Params(true));
    auto* clock = TimeModule::Instance();
    clock->FromJson(ordered_json{{"tt", "1000"}, {"stofft", 1000}, {"ltsvtmsss", "0"}});
    int passed = 0;
    // With the gate open the callback runs inside the call, so the counter can be checked right
    // away.
    clock->CheckOffline([&] { ++passed; });
    EXPECT_EQ(passed, 1);  // nothing counted yet

    // One second short of the limit still passes. The next second reaches 172800 s, and reaching
    // it is enough to close the gate.
    gated.Frame(172799.0);
    clock->CheckOffline([&] { ++passed; });
    EXPECT_EQ(passed, 2);
    gated.Frame(1.0);  // 172800 s without a confirmed time
    clock->CheckOffline([&] { ++passed; });
    EXPECT_EQ(passed, 2);
    // The cast gives null for a view of another type, so the assertion checks both that an alert
    // is shown and that it is the error alert.
    auto* view = dynamic_cast<ErrorAlertView*>(alerts->CurrentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Model()->title, "DOZA_INIT_ERROR_TITLE");
    EXPECT_EQ(view->Model()->desc, "DOZA_INIT_ERROR_DESC");  // code 0: no code appended

    // The button asks again; a refused answer shows the alert again.
    view->Accept();
    ASSERT_TRUE(gated.FramesUntil([&] { return alerts->CurrentView() != nullptr; }));
    EXPECT_EQ(passed, 2);
    ServeTime();
    dynamic_cast<ErrorAlertView*>(alerts->CurrentView())->Accept();
    // CheckOffline is not called again: the callback of the blocked call is kept across the
    // refused answer and runs once a time is confirmed.
    ASSERT_TRUE(gated.FramesUntil([&] { return passed == 3; }));
    EXPECT_TRUE(TimeModule::IsValid());
    EXPECT_EQ(clock->StartOfflineTime(), TimeModule::TotalTime());  // the count restarts
    EXPECT_EQ(alerts->CurrentView(), nullptr);
}

TEST_F(ClockTest, TheGateIsOpenWithoutAStartOrWithoutALimit) {
    // Each round lacks one condition for closing the gate: the first has a limit but no offline
    // start, the second a start of 0 but no limit.
    for (int64_t limit : {int64_t{172800}, int64_t{0}}) {
        TimeModule::Dispose();
        auto params = Params(true);
        params.maxOfflineTime = limit;
        Start(params);
        auto* clock = TimeModule::Instance();
        if (limit == 0) clock->FromJson(ordered_json{{"stofft", 0}});
        // 400000 s are far beyond 172800 s, so the gate stays open only because of the missing
        // condition.
        framework().Frame(400000.0);
        int passed = 0;
        clock->CheckOffline([&] { ++passed; });
        EXPECT_EQ(passed, 1) << "limit " << limit << " start " << clock->StartOfflineTime();
    }
}

TEST_F(ClockTest, MisuseOnlyWarns) {
    engine::LogCapture log;
    TimeModule::Validate();
    // 0 is the result of a refused subscription.
    EXPECT_EQ(TimeModule::AddChronometerUpdate([](TimeModule*, const ChronometerEventArgs&) {}), 0u);
    EXPECT_FALSE(TimeModule::RequestPauseHandler());
    // Validate, AddChronometerUpdate and RequestPauseHandler each warn once before Init.
    EXPECT_EQ(log.Count("Перед работой с хронометром вызови 'TimeModule.Init()'"), 3u);
    EXPECT_EQ(TimeModule::TotalTime(), 0);
    EXPECT_EQ(TimeModule::TimeFromLastSave(), 0);
    EXPECT_EQ(TimeModule::ActualTime(), kDevice);

    Start(Params(true));
    TimeModule* first = TimeModule::Instance();
    TimeModule::Init(Params(false));
    EXPECT_TRUE(log.Contains("Повторная попытка инициализировать Хронометр. Не надо так."));
    EXPECT_EQ(TimeModule::Instance(), first);
    // The second Init asked for no offline play, so this shows that the first parameters stay in
    // force.
    EXPECT_TRUE(TimeModule::IsOffline());

    // A second component is refused and removes itself; its calls change nothing.
    auto* host = engine::GameObject::Create("other");
    auto* other = host->AddComponent<ChronometerBehaviour>();
    EXPECT_FALSE(other->Register());
    // The clock takes a server time only from its registered component, so the 5 passed by the
    // refused one is dropped.
    first->SetServerTime(other, 5);
    EXPECT_FALSE(TimeModule::IsValid());
    // The refused component disappears only once a frame has run.
    framework().Frame();
    EXPECT_EQ(engine::GameObject::Find("other"), host);  // only the component goes
    EXPECT_EQ(host->GetComponent<ChronometerBehaviour>(), nullptr);

    // Without its component the clock reports an internal error.
    engine::DestroyImmediate(engine::GameObject::Find(TimeModule::kObjectName));
    TimeModule::Validate();
    EXPECT_TRUE(log.Contains("Внутренняя ошибка - сообщите разработчикам"));
    // No frame runs after Validate, so the error event must be raised inside the call.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), Type::InternalError);
}

TEST_F(ClockTest, TheChronometerFeatureStartsOnTheRealClock) {
    ServeTime();
    auto adapter = std::make_shared<TimeModuleAdapter>();
    ChronometerFeatureConfig config;
    config.timeModuleParams = Params(false);
    auto& withFeature = Rebuild([&](outside::FeatureList& list, IAppEvents& appEvents) {
        // The feature needs the framework's own app events, so it is created inside the build
        // callback.
        list.push_back(std::make_unique<ChronometerFeature>(config, &appEvents, adapter));
    });
    auto* feature = withFeature.Get<ChronometerFeature>();
    bool done = false;
    feature->Initialize(FeaturesInitData{}, [&] { done = true; }, nullptr);
    // Without offline play the feature reports done with a confirmed time, which takes frames
    // because the answer comes from the server.
    ASSERT_TRUE(withFeature.FramesUntil([&] { return done; }));
    EXPECT_TRUE(feature->IsValid());
    // Not an exact match, since seconds counted during the start are added to the served time.
    EXPECT_GE(feature->ActualTime(), kServed);
    EXPECT_EQ(feature->GenerateSaveData()["ltsvtm"], std::to_string(TimeModule::ActualTime()));
    EXPECT_FALSE(TimeModule::RequestPauseHandler());  // the feature took it
}

}  // namespace
