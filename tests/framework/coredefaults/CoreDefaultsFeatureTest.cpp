#include <gtest/gtest.h>

#include "framework/core/DOZA.h"
#include "framework/coredefaults/CoreDefaultsFeature.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFilesFeature.h"
#include "platform/engine/Log.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

struct Adapter : IAnalyticsAdapter {
    void PostEvent(const std::string&, const nlohmann::ordered_json&, AdditionalProps) override {}
    void AddUserProfileCounter(const std::string&, double) override {}
};

struct CoreFixture : ::testing::Test {
    fakes::ManualRoot root;
    GCConfig config;
    std::shared_ptr<fakes::FakeTimeModule> clock = std::make_shared<fakes::FakeTimeModule>();
    std::shared_ptr<fakes::FakeTextAssets> assets = std::make_shared<fakes::FakeTextAssets>();
    CoreDefaultsFeature* core = nullptr;
    ChronometerFeature* chronometer = nullptr;

    void SetUp() override {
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
    for (const Case c : {Case{600, 4}, Case{601, 5}}) {
        clock->lastSave = clock->now - c.away;
        core->PrepareFromLoad(nlohmann::ordered_json{{"sncnt", "4"}, {"strt_vrsn", "1.0 (Android)"}});
        EXPECT_EQ(core->SessionsCount(), c.sessions) << c.away;
    }
    EXPECT_EQ(clock->sessionResets, 1);
}

TEST_F(CoreFixture, AResumeWithoutAConfirmedClockCountsOnlyAfterValidation) {
    clock->lastSave = clock->now;
    core->PrepareFromLoad(nlohmann::ordered_json{{"sncnt", "1"}, {"strt_vrsn", "x"}});
    core->OnAppResumed();  // before the game connects: nothing
    engine::LogCapture log;
    core->ConnectWithGame(nullptr, nullptr);
    EXPECT_TRUE(log.Contains("CoreDefaults Feature: Don't send 'null' for game adapter"));
    EXPECT_TRUE(log.Contains("CoreDefaults Feature: Don't send 'null' for analytics adapter"));
    clock->valid = false;
    clock->lastSave = clock->now - 5000;
    core->OnAppResumed();
    core->OnAppResumed();  // subscribes once
    EXPECT_EQ(core->SessionsCount(), 1);
    clock->Raise(ChronometerEventType::ServerNotAvailable);
    EXPECT_EQ(core->SessionsCount(), 1);
    clock->lastSave = clock->now;  // the save time taken at the resume counts
    clock->Raise(ChronometerEventType::Validated);
    clock->Raise(ChronometerEventType::Validated);
    EXPECT_EQ(core->SessionsCount(), 2);
}

TEST_F(CoreFixture, TheGameConnectsOnceAndHandlersRunOnce) {
    Adapter analytics, other;
    int runs = 0;
    core->OnGameConnectedToCore().Add([&] { ++runs; });
    EXPECT_EQ(core->PlayerId(), "");
    core->ConnectWithGame(nullptr, &analytics);
    engine::LogCapture log;
    core->ConnectWithGame(nullptr, &other);
    EXPECT_EQ(core->AnalyticsAdapter(), &analytics);
    EXPECT_TRUE(log.Contains("Second connect of analytics adapter, don't do this."));
    EXPECT_EQ(runs, 1);
}

}  // namespace
