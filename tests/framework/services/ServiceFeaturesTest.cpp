/*
 * Drives the service features through fakes whose answers each test chooses, then checks the
 * callbacks, the returned text and the feature state. The file tests cover which source supplies a
 * text. The clock tests share a fixture that records events and callback results, and the
 * remaining tests cover starting the SDK, privacy sign-up and a late sign-in answer.
 */
#include <gtest/gtest.h>

#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFeature.h"
#include "framework/services/OVRAFilesFeature.h"
#include "framework/services/PlayServiceFeature.h"
#include "platform/engine/Log.h"
#include "platform/sdk/gameservices/RecordingGameServices.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

struct FilesCase {
    const char* name;
    bool started;
    bool encrypted;
    // Unset means that nothing was downloaded; an empty string means that a file was downloaded
    // and has no content. The two lead to different results.
    std::optional<std::string> downloaded;
    const char* expected;
};

TEST(OVRAFilesFeature, TextByNameTakesTheFirstSourceThatHasTheFile) {
    const FilesCase cases[] = {
        {"built-in default by name without extension", true, false, std::nullopt, "{\"default\":1}"},
        {"a downloaded file wins, even when empty", true, false, std::string(), ""},
        {"a downloaded file wins over the default", true, false, std::string("{\"remote\":1}"), "{\"remote\":1}"},
        {"encoded files: the built-in encoded copy, decoded", true, true, std::nullopt, "decoded:ENC"},
        {"encoded files before the SDK started: empty", false, true, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        OVRAFilesFeatureConfig config;
        // The unset first entry shows that a gap in the list doesn't stop the search:
        // "core_defaults.json" loses its extension, matches "core_defaults" in the second entry
        // and is read from that entry's path.
        config.defaultAssets = {std::nullopt, DefaultTextAsset{"core_defaults", "defaults/core_defaults.json"}};
        auto ovra = std::make_shared<fakes::FakeOVRA>();
        ovra->started = c.started;
        ovra->encrypted = c.encrypted;
        if (c.downloaded) ovra->files["core_defaults.json"] = *c.downloaded;
        auto assets = std::make_shared<fakes::FakeTextAssets>();
        assets->texts["defaults/core_defaults.json"] = "{\"default\":1}";
        // The encoded copy is stored without an extension. The plain default exists in each case
        // too, so the encoded cases also show that it is not used in their place.
        assets->texts["_OVRAEnycryptFiles/core_defaults"] = "ENC";
        OVRAFilesFeature files(config, ovra, assets);
        EXPECT_EQ(files.TextByName("core_defaults.json"), c.expected) << c.name;
        // A name that no source knows gives empty text instead of an error, in each of the five
        // cases.
        EXPECT_EQ(files.TextByName("missing.json"), "") << c.name;
    }
}

TEST(OVRAFilesFeature, WithoutTheSdkTheDefaultsAreReadAndFolderPartsNeverLeaveTheirFolder) {
    OVRAFilesFeatureConfig config;
    config.defaultAssets = {DefaultTextAsset{"core_defaults", "defaults/core_defaults.json"}};
    auto assets = std::make_shared<fakes::FakeTextAssets>();
    assets->texts["defaults/core_defaults.json"] = "x";
    // A null SDK is allowed: the lookup goes straight to the built-in defaults.
    OVRAFilesFeature files(config, nullptr, assets);
    EXPECT_EQ(files.TextByName("core_defaults.json"), "x");
    EXPECT_EQ(files.TextByName("Core_defaults.json"), "");  // exact, case-sensitive
    // Both the folders and the extension are removed, so the name can't lead a lookup out of its
    // folder.
    EXPECT_EQ(OVRAFilesFeature::FileNameWithoutExtension("../../etc/passwd.json"), "passwd");
}

struct ClockFixture : ::testing::Test {
    std::vector<std::string> trace;
    // Holds the address of trace, which is declared earlier and therefore outlives the fixture's
    // own reference to the clock.
    std::shared_ptr<fakes::FakeTimeModule> clock = std::make_shared<fakes::FakeTimeModule>(&trace);
    fakes::ManualRoot root;
    ChronometerFeatureConfig config;
    std::unique_ptr<ChronometerFeature> feature;
    std::vector<std::pair<int64_t, std::string>> failures;
    int successes = 0;
    // The feature shares the clock, so outcomes that a test sets after SetUp still take effect.
    void SetUp() override { feature = std::make_unique<ChronometerFeature>(config, &root, clock); }
    // May be called again after a failure; the counters and the failure list keep growing across
    // calls.
    void Start() {
        feature->Initialize({}, [this] { ++successes; },
                            [this](int64_t code, const std::string& message) { failures.emplace_back(code, message); });
    }
};

TEST_F(ClockFixture, AFailedValidationFailsWithTheEventTypeAndARepeatDoesNotCreateTheClockAgain) {
    engine::LogCapture log;
    // One outcome for each Start: the first fails, the second succeeds.
    clock->outcomes = {ChronometerEventType::ServerNotAvailable, ChronometerEventType::Validated};
    Start();
    // Has to stop the test here, because the next lines read failures[0].
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].first, 3);
    EXPECT_EQ(failures[0].second, "Chronometer Feature: ServerNotAvailable");
    // Staying uninitialized is what allows the second Start below to try again.
    EXPECT_EQ(feature->InitState(), InitializeState::NotInitialized);
    root.NotifyPause();
    EXPECT_TRUE(std::find(trace.begin(), trace.end(), "clock pause") == trace.end());  // not registered yet

    Start();
    EXPECT_EQ(successes, 1);
    // Two starts but one Init: the retry validates the existing clock again.
    EXPECT_EQ(clock->inits, 1);
    EXPECT_EQ(clock->events.Count(), 0u);  // the handler removed itself
    root.NotifyPause();
    root.NotifyResume();
    EXPECT_EQ(trace.back(), "clock resume");
    EXPECT_EQ(log.Count("Chronometer Feature: Initialized"), 1u);
    // A later clock event reaches no pending callback.
    clock->Raise(ChronometerEventType::Invalidated);
    // Still the single failure from the first Start, so the finished start no longer listens to
    // the clock.
    EXPECT_EQ(failures.size(), 1u);
}

TEST_F(ClockFixture, OfflineValidationCountsAsStarted) {
    clock->outcomes = {ChronometerEventType::ValidatedOffline};
    Start();
    // An offline result calls the success callback just as a full validation does, so a player
    // without a connection isn't held up.
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(feature->GenerateSaveData(), (nlohmann::ordered_json{{"t", 0}}));
}

TEST(OVRAFeature, StartFailureIsReportedUnlessTheSdkMayWorkOffline) {
    struct Case {
        bool noInternet;
        bool succeeds;
    };
    // The SDK fails with the same code and message both times; only noInternet differs, and it
    // turns the failure into a success.
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        auto ovra = std::make_shared<fakes::FakeOVRA>();
        ovra->failCode = 2;
        ovra->failMessage = "There is no apiKey provided at.";
        ovra->noInternet = c.noInternet;
        OVRAFeature feature(OVRAFeatureConfig{}, ovra);
        int successes = 0;
        std::string failure;
        feature.Initialize({}, [&] { ++successes; }, [&](int64_t, const std::string& m) { failure = m; });
        // Comparing with exactly 1 also catches a success callback that runs twice.
        EXPECT_EQ(successes == 1, c.succeeds);
        // The text joins code and message: 2 and the SDK's message become "2: There is no apiKey
        // provided at." On success the failure callback must not run, so the string stays empty.
        EXPECT_EQ(failure, c.succeeds ? "" : "2: There is no apiKey provided at.");
    }
}

TEST(OVRAFeature, PrivacySignUpBeforeTheSdkStartedFailsWithMinusOne) {
    auto ovra = std::make_shared<fakes::FakeOVRA>();
    OVRAFeature feature(OVRAFeatureConfig{}, ovra);
    int64_t code = 0;
    bool succeeded = false;
    feature.SignUpPrivacyPolicy("p1", "de", [&](GDPRStatus) { succeeded = true; },
                                [&](int64_t c, const std::string&) { code = c; });
    // The answer arrives within the call itself, so code can be checked at once.
    EXPECT_EQ(code, -1);
    EXPECT_FALSE(succeeded);
    // Changing the flag on the fake is enough: the feature looks at the SDK's state on each call
    // and needs no Initialize here.
    ovra->started = true;
    feature.SignUpPrivacyPolicy("p1", "de", [&](GDPRStatus) { succeeded = true; }, nullptr);
    EXPECT_TRUE(succeeded);
}

TEST(PlayServiceFeature, ALaterSignInAnswerReportsSuccessWhateverItsResultAndNeverReachesAGoneFeature) {
    auto services = std::make_shared<gameservices::RecordingGameServices>();
    // Answers are held back until DeliverPending, which lets a test look at the state in between
    // or destroy the feature first.
    services->deferred = true;
    services->signInSucceeds = false;
    int successes = 0;
    {
        PlayServiceFeature feature(services);
        feature.Initialize({}, [&] { ++successes; }, nullptr);
        EXPECT_EQ(successes, 0);
        services->DeliverPending();
        // Sign-in was set to fail, yet the feature counts as started: a player who isn't signed in
        // can still go on.
        EXPECT_EQ(successes, 1);
        EXPECT_EQ(feature.InitState(), InitializeState::Initialized);
    }
    {
        PlayServiceFeature feature(services);
        // The block ends with the answer still pending, so the feature is destroyed before
        // delivery.
        feature.Initialize({}, [&] { ++successes; }, nullptr);
    }
    services->DeliverPending();  // the feature has gone: the answer is dropped
    // The count is still the 1 from the first block; a callback from the destroyed feature would
    // make it 2.
    EXPECT_EQ(successes, 1);
    // The active services are shared by the process, so they are cleared for the tests that
    // follow.
    gameservices::SetActive(nullptr);
}

}  // namespace
