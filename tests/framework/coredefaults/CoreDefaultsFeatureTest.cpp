/*
 * Exercises the core defaults feature together with the clock and files features it works with.
 * The fixture builds all three in a DOZA storage over a fake clock and fake text assets. Most
 * tests set clock->now and clock->lastSave, load a saved part with PrepareFromLoad or resume the
 * app, and then read the session count. The gap between the two times decides about a new session,
 * measured against the 600 of the defaults file. The last tests cover the connection to the game
 * and the analytics adapter.
 */
#include <gtest/gtest.h>

#include <limits>

#include "framework/core/DOZA.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFilesFeature.h"
#include "tests/framework/doubles/GameAdapterDouble.h"
#include "platform/engine/Log.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

// Does nothing with events; the tests compare only its address, to see which adapter was kept.
struct Adapter : IAnalyticsAdapter {
    void PostEvent(const std::string&, const nlohmann::ordered_json&, AdditionalProps) override {}
    void AddUserProfileCounter(const std::string&, double) override {}
};

// core and chronometer are borrowed from the storage that DOZA holds, so they are valid until
// TearDown resets it. clock and assets are shared with the features, which lets a test change the
// time or the files after setup.
struct CoreFixture : ::testing::Test {
    fakes::ManualRoot root;
    GCConfig config;
    std::shared_ptr<fakes::FakeTimeModule> clock = std::make_shared<fakes::FakeTimeModule>();
    std::shared_ptr<fakes::FakeTextAssets> assets = std::make_shared<fakes::FakeTextAssets>();
    CoreDefaultsFeature* core = nullptr;
    ChronometerFeature* chronometer = nullptr;

    void SetUp() override {
        // Placed before the features are initialised, so that the text is there when they read it.
        // The 600 is written as text and must still arrive as a number.
        assets->texts["defaults/core_defaults.json"] =
            R"({"session_offline_time": "600", "privacy_url": "https://p", "included_countries": ["de", "fr"]})";
        DOZA::Reset();
        DOZA::InternalInit(&config, &root, [this](const GCConfig&, IAppEvents& events) {
            std::vector<std::unique_ptr<Feature>> list;
            auto c = std::make_unique<ChronometerFeature>(ChronometerFeatureConfig{}, &events, clock);
            chronometer = c.get();
            list.push_back(std::move(c));
            OVRAFilesFeatureConfig files;
            files.defaultAssets = {DefaultTextAsset{"core_defaults", "defaults/core_defaults.json"}};
            list.push_back(std::make_unique<OVRAFilesFeature>(files, nullptr, assets));
            auto d = std::make_unique<CoreDefaultsFeature>(nullptr, &events, "2.3");
            core = d.get();
            list.push_back(std::move(d));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
        // Initialises the features directly instead of through DOZA::Initialize, so no frame has
        // to pass before a test begins.
        for (Feature* f : DOZA::Features()->AllFeatures()) f->Initialize({}, nullptr, nullptr);
    }
    void TearDown() override { DOZA::Reset(); }
};

TEST_F(CoreFixture, ReadsTheDefaultsFileThroughTheFilesFeature) {
    EXPECT_EQ(core->PrivacyUrl(), "https://p");
    EXPECT_EQ(core->Params().sessionOfflineTime, 600);
    ASSERT_TRUE(core->Countries().has_value());
    EXPECT_EQ(core->Countries()->size(), 2u);
    EXPECT_FALSE(core->AppStoreLink().has_value());
}

TEST(CoreParams, ATruncatedOrMistypedDefaultsFileKeepsTheDefaults) {
    // The last argument of parse turns exceptions off: broken text yields a discarded value, and
    // FromJson has to answer it with the defaults.
    const auto truncated = CoreParams::FromJson(
        nlohmann::ordered_json::parse(R"({"privacy_url": "https://p", "session_off)", nullptr, false));
    EXPECT_FALSE(truncated.privacyUrl.has_value());
    EXPECT_EQ(truncated.sessionOfflineTime, 0);
    // The inner braces build the object {"x": 1}, so an object stands where a number is expected
    // and a plain string where a list is expected.
    const auto mistyped = CoreParams::FromJson(nlohmann::ordered_json{
        {"session_offline_time", {{"x", 1}}}, {"included_countries", "de"}, {"privacy_url", 5}});
    EXPECT_EQ(mistyped.sessionOfflineTime, 0);
    EXPECT_FALSE(mistyped.countries.has_value());
    EXPECT_EQ(mistyped.privacyUrl, "5");  // every value is read as text
}

TEST_F(CoreFixture, ADamagedSavedPartStartsTheCountAtZeroOrFromTheStart) {
    // A gap of zero adds no session, so each count below comes from the saved part alone.
    clock->lastSave = clock->now;
    struct Case {
        nlohmann::ordered_json saved;
        int64_t sessions;
    };
    // A count that is no number and one too large for 64 bits both read as 0, without an exception
    // reaching the caller.
    const Case cases[] = {
        {nlohmann::ordered_json("not an object"), 1},  // read as no saved part: the count stays
        {nlohmann::ordered_json{{"sncnt", "x"}, {"strt_vrsn", "1.0 (Android)"}}, 0},
        {nlohmann::ordered_json{{"sncnt", "99999999999999999999999"}}, 0},
    };
    for (const auto& c : cases) {
        core->PrepareFromLoad(c.saved);
        EXPECT_EQ(core->SessionsCount(), c.sessions) << c.saved.dump();
    }
    // The last case had no strt_vrsn, so the version given to the constructor, \"2.3\", is
    // recorded with the platform added. The \"1.0 (Android)\" of the case before it must not
    // linger.
    EXPECT_EQ(core->GenerateSaveData()["strt_vrsn"], "2.3 (Android)");
}

// The first launch saves an empty start version; the next load finds it empty and fills in the
// current one. The count is saved as text, so it is compared with \"1\".
TEST_F(CoreFixture, FirstLaunchThenTheNextLaunchRecordsTheStartVersion) {
    core->LoadDataNotFinded();
    EXPECT_EQ(core->SessionsCount(), 1);
    EXPECT_EQ(core->GenerateSaveData(), (nlohmann::ordered_json{{"sncnt", "1"}, {"strt_vrsn", ""}}));
    clock->lastSave = clock->now - 10;  // within the session threshold
    core->PrepareFromLoad(nlohmann::ordered_json{{"sncnt", "1"}, {"strt_vrsn", ""}});
    EXPECT_EQ(core->GenerateSaveData(), (nlohmann::ordered_json{{"sncnt", "1"}, {"strt_vrsn", "2.3 (Android)"}}));
}

TEST_F(CoreFixture, AnAbsenceLongerThanTheThresholdIsANewSession) {
    struct Case {
        int64_t away;
        int64_t sessions;
    };
    // The gap has to exceed the threshold: 600 is not more than 600 and keeps the saved 4, while
    // 601 makes it 5.
    for (const Case c : {Case{600, 4}, Case{601, 5}}) {
        clock->lastSave = clock->now - c.away;
        core->PrepareFromLoad(nlohmann::ordered_json{{"sncnt", "4"}, {"strt_vrsn", "1.0 (Android)"}});
        EXPECT_EQ(core->SessionsCount(), c.sessions) << c.away;
    }
    // Only the 601 case opened a new session, so the clock was told once.
    EXPECT_EQ(clock->sessionResets, 1);
}

// Times at the ends of the 64-bit range (a damaged record, a wild clock) saturate the gap instead
// of overflowing it: a save "at -2^63" is a long absence, one at 2^63-1 none.
TEST_F(CoreFixture, TheSessionGapSaturatesAtTheEndsOfTheRange) {
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    struct Case {
        int64_t now, lastSave;
        int64_t sessions;
    };
    // now - lastSave in the first two cases is above 2^63-1 and is held there, which is far more
    // than 600, so 4 becomes 5. In the third it falls below -2^63 and is held at that end. The
    // fourth, -1 - (2^63-1), is exactly -2^63 and just fits. Negative gaps start no session.
    for (const Case c : {Case{1'700'000'000, kMin, 5}, Case{kMax, kMin, 5}, Case{kMin, kMax, 4}, Case{-1, kMax, 4}}) {
        clock->now = c.now;
        clock->lastSave = c.lastSave;
        core->PrepareFromLoad(nlohmann::ordered_json{{"sncnt", "4"}, {"strt_vrsn", "1.0 (Android)"}});
        EXPECT_EQ(core->SessionsCount(), c.sessions) << c.now << " " << c.lastSave;
    }
}

TEST_F(CoreFixture, AResumeWithoutAConfirmedClockCountsOnlyAfterValidation) {
    clock->lastSave = clock->now;
    core->PrepareFromLoad(nlohmann::ordered_json{{"sncnt", "1"}, {"strt_vrsn", "x"}});
    core->OnAppResumed();  // before the game connects: nothing
    engine::LogCapture log;
    // Both missing adapters are logged, but the connection still counts as made: the resumes below
    // are no longer ignored.
    core->ConnectWithGame(nullptr, nullptr);
    EXPECT_TRUE(log.Contains("CoreDefaults Feature: Don't send 'null' for game adapter"));
    EXPECT_TRUE(log.Contains("CoreDefaults Feature: Don't send 'null' for analytics adapter"));
    clock->valid = false;
    // The gap of 5000 is over the threshold, yet the count must wait until the clock is confirmed.
    clock->lastSave = clock->now - 5000;
    core->OnAppResumed();
    core->OnAppResumed();  // subscribes once
    EXPECT_EQ(core->SessionsCount(), 1);
    // A failed check is no confirmation, so the count stays and the feature goes on waiting.
    clock->Raise(ChronometerEventType::ServerNotAvailable);
    EXPECT_EQ(core->SessionsCount(), 1);
    // With this newer time the gap would be 0 and no session would be added. The count still rises
    // below, which shows that the earlier value was kept.
    clock->lastSave = clock->now;  // the save time taken at the resume counts
    clock->Raise(ChronometerEventType::Validated);
    // The second event must add nothing: one resume is counted at most once, so the result is 2
    // and not 3.
    clock->Raise(ChronometerEventType::Validated);
    EXPECT_EQ(core->SessionsCount(), 2);
}

TEST_F(CoreFixture, WithoutAnAnalyticsAdapterTheGameStillConnectsAndTheHandlersRun) {
    struct Game : GameAdapterDouble {
        // Overrides the one answer this test needs; the other methods keep the neutral answers of
        // the double.
        std::optional<std::string> PlayerId() const override { return "p7"; }
    } game;
    int runs = 0;
    core->OnGameConnectedToCore().Add([&] { ++runs; });
    core->ConnectWithGame(&game, nullptr);
    EXPECT_EQ(core->PlayerId(), "p7");
    EXPECT_EQ(core->GameAdapter(), &game);
    EXPECT_EQ(core->AnalyticsAdapter(), nullptr);
    EXPECT_EQ(runs, 1);
}

// The first analytics adapter stays for good. A second connect is logged, does not replace it and
// does not run the handlers again.
TEST_F(CoreFixture, TheGameConnectsOnceAndHandlersRunOnce) {
    Adapter analytics, other;
    int runs = 0;
    core->OnGameConnectedToCore().Add([&] { ++runs; });
    // Before a game is connected the player id reads as an empty string.
    EXPECT_EQ(core->PlayerId(), "");
    core->ConnectWithGame(nullptr, &analytics);
    engine::LogCapture log;
    core->ConnectWithGame(nullptr, &other);
    EXPECT_EQ(core->AnalyticsAdapter(), &analytics);
    EXPECT_TRUE(log.Contains("Second connect of analytics adapter, don't do this."));
    EXPECT_EQ(runs, 1);
}

}  // namespace
