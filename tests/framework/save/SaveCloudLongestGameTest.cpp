#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/Log.h"
#include "platform/sdk/gameservices/DesktopGameServices.h"
#include "tests/framework/save/SaveHarness.h"

using namespace savetest;
using gameservices::DesktopGameServices;

namespace {

constexpr int64_t kDay = 86'400;  // seconds played by the player's good game

// Runs of the framework against the desktop cloud folder, as the app uses it.
class SaveCloudLongestGameTest : public ::testing::Test {
protected:
    TestDevice device;
    std::shared_ptr<DesktopGameServices> cloud =
        std::make_shared<DesktopGameServices>(device.dir.path / "cloud", "player");

    void SetUp() override {
        cloud->SignIn(nullptr);
        gameservices::SetActive(cloud);
    }
    void TearDown() override { gameservices::SetActive(nullptr); }

    // One run that plays `played` seconds in all and saves `marker` in a feature's part.
    void PlayAndSave(int64_t played, const std::string& marker) {
        World world;
        world.clock->total = played;
        world.Init();
        world.rate->value = marker;
        world.save->Save();
    }
    // What the cloud copy holds now.
    gameservices::SavedGame CloudGame() {
        gameservices::SavedGame game;
        cloud->OpenSavedGame("saveName", gameservices::DataSource::ReadCacheOrNetwork,
                             gameservices::ConflictPolicy::LongestPlaytime,
                             [&](gameservices::Status, const gameservices::SavedGame& opened) { game = opened; });
        return game;
    }
    std::string CloudMarker() {
        std::string bytes;
        cloud->ReadSavedGame(CloudGame(), [&](gameservices::Status, const std::string& read) { bytes = read; });
        auto document = ordered_json::parse(DecodeUnchecked(bytes), nullptr, false);
        return document.is_object() ? document["ftrs"]["rt"].get<std::string>() : std::string();
    }
};

}  // namespace

TEST_F(SaveCloudLongestGameTest, DamagedMainFileLoadsTheCloudCopyAndAShorterGameNeverReplacesIt) {
    PlayAndSave(kDay, "good game");
    WriteFile(device.Main(), "damaged by a crash");

    engine::LogCapture log;
    World world;
    world.clock->total = 300;  // the clock has not been restored from anything yet
    world.Init();
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::Valid);
    ASSERT_EQ(world.rate->loaded.size(), 1u);
    EXPECT_EQ(world.rate->loaded[0], "good game");
    EXPECT_EQ(world.rate->notFound, 0);

    world.rate->value = "five minutes";
    world.save->Save();
    EXPECT_EQ(CloudGame().playedTimeMillis, kDay * 1000);
    EXPECT_EQ(CloudMarker(), "good game");
    EXPECT_TRUE(log.Contains("SAVE_PLAY_SERVICE: Cloud copy kept: it has 86400000 ms played, this save 300000 ms"));
    EXPECT_EQ(ReadFile(device.Damaged()), "damaged by a crash");  // still kept aside
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("five minutes"), std::string::npos);
}

TEST_F(SaveCloudLongestGameTest, FirstStartWhoseCloudReadFailsNeverOverwritesTheLongerCopy) {
    PlayAndSave(kDay, "good game");
    fs::remove(device.Main());  // a reinstall

    cloud->SignOut();  // the network is down while the save is read
    World world;
    world.clock->total = 300;
    world.Init();
    EXPECT_EQ(world.save->SaveStatus(), SaveStatus::NotFinded);
    EXPECT_TRUE(world.Provider().IsFirstLaunch());

    cloud->SignIn(nullptr);  // and back for the first autosave
    world.rate->value = "new game";
    world.save->Save();
    EXPECT_EQ(CloudGame().playedTimeMillis, kDay * 1000);
    EXPECT_EQ(CloudMarker(), "good game");
}

TEST_F(SaveCloudLongestGameTest, ALongerGameReplacesAShorterCopy) {
    struct Case {
        int64_t played;
        const char* marker;
        int64_t cloudPlayed;
        const char* cloudMarker;
    };
    const Case cases[] = {
        {600, "ten minutes", 600, "ten minutes"},
        {kDay, "a day", kDay, "a day"},
        {kDay, "the same time again", kDay, "the same time again"},  // equal is not poorer
        {kDay - 1, "a second less", kDay, "the same time again"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marker);
        PlayAndSave(c.played, c.marker);
        EXPECT_EQ(CloudGame().playedTimeMillis, c.cloudPlayed * 1000);
        EXPECT_EQ(CloudMarker(), c.cloudMarker);
    }
}

// A running game saves again and again while the services remember the copy they wrote; a longer
// game that another device syncs in meanwhile, beside the copy or over it, still wins.
TEST_F(SaveCloudLongestGameTest, ALongerGameSyncedInWhileTheGameRunsIsNeverReplaced) {
    const fs::path gameDir = cloud->SavedGameDirectory("saveName");
    const auto longerCopy = [&](const std::string& marker) {
        return "{\"playedTimeMillis\":" + std::to_string(kDay * 1000) + ",\"description\":\"\"}\n" +
               std::string(32, '0') +  // the tag is not read here
               Korvel::Utils::Security::ToBase64(ordered_json{{"gm", nullptr}, {"ftrs", {{"rt", marker}}}}.dump());
    };
    const struct {
        const char* what;
        bool beside;
    } cases[] = {{"another device's copy beside it", true}, {"the copy replaced by the sync", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(gameDir);
        World world;
        world.clock->total = 600;
        world.Init();
        world.rate->value = "this device";
        world.save->Save();
        world.save->Save();
        EXPECT_EQ(CloudMarker(), "this device");

        const fs::path incoming = gameDir / "incoming";
        WriteFile(incoming, longerCopy("the other device"));
        fs::rename(incoming, gameDir / (c.beside ? "other-device.snapshot" : "current.snapshot"));
        engine::LogCapture log;
        world.rate->value = "ten minutes here";
        world.save->Save();
        EXPECT_TRUE(log.Contains("SAVE_PLAY_SERVICE: Cloud copy kept: it has 86400000 ms played, this save 600000 ms"));
        EXPECT_EQ(CloudGame().playedTimeMillis, kDay * 1000);
        EXPECT_EQ(CloudMarker(), "the other device");
    }
}

// The cloud copy records the clock's running time, not its total: a total pushed to the largest
// value by a wild clock answer neither overflows the milliseconds nor locks the copy for ever.
TEST_F(SaveCloudLongestGameTest, TheCloudCopyRecordsThePlayedTimeInMillisecondsThatCannotOverflow) {
    struct Case {
        int64_t total;
        int64_t played;
        int64_t cloudMillis;
    };
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const Case cases[] = {
        {kMax, 600, 600'000},
        {kMax, kMax / 1000 + 1, kMax},  // saturated, not wrapped to a negative time
    };
    for (const auto& c : cases) {
        World world;
        world.clock->total = c.total;
        world.clock->played = c.played;
        world.Init();
        world.save->Save();
        EXPECT_EQ(CloudGame().playedTimeMillis, c.cloudMillis) << c.played;
        auto document = ordered_json::parse(DecodeUnchecked(world.save->GameSaveFileText()), nullptr, false);
        EXPECT_EQ(document["gm"]["time"], std::to_string(c.played));
    }
}
