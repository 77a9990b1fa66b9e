#include "tests/game/core/offline/OfflineFixture.h"

#include <fstream>
#include <sstream>

#include "game/core/state/GameData.h"

namespace {

using namespace offlinetest;

using OfflineReplay = OfflineTest;

TEST_F(OfflineReplay, AFullStorageStopsTheStartUpRunButNotAResume) {
    SavedGame full;
    full.capacity = 10;
    full.stored = 12;  // above the capacity
    StartUp(full, 50);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(Last().deep, 0.0);
    EXPECT_EQ(Last().chestSpawnTick, 9.0);
    EXPECT_EQ(Last().smallBeamSpawnTime, 1000.0);

    loads.clear();
    Resume(full, 50);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(Last().deep, 500.0);
    EXPECT_NE(Last().chestSpawnTick, 9.0);
    EXPECT_EQ(Last().boxesSpawnTick, -1.0);  // short of its start kilometre
    EXPECT_EQ(Last().resourcesCount, std::vector<double>{0});  // at 0 m no resource was open yet
}

TEST_F(OfflineReplay, TheLastLocationHasNoBigBeamAndItsOwnSmallBeams) {
    for (int location : {2, 7}) {  // a location beyond the list is the last one
        SavedGame game;
        game.deep = 2500;
        game.location = location;
        game.smallBeamTimer = 2;
        loads.clear();
        StartUp(game, 10);
        ASSERT_EQ(loads.size(), 1u);
        EXPECT_EQ(Last().locationNumber, 2);
        EXPECT_EQ(Last().deep, 2550.0);
        EXPECT_FALSE(Last().bigBeamIsSet);
        EXPECT_EQ(Last().bigBeamHealth, 2147483648.0);
        EXPECT_FALSE(Last().smallBeamIsSet);
        EXPECT_EQ(Last().smallBeamHealth, 5.0);
        EXPECT_EQ(Last().smallBeamSpawnTime, 2.0);
    }
}

TEST_F(OfflineReplay, BigBeams) {
    struct Case {
        const char* name;
        double health, gas;
        int64_t seconds;
        double deep, bigHealth, gasAfter;
        bool standing;
        int location;
    };
    const Case cases[] = {
        // Gas countdown 1: its health returns to full, no damage that second.
        {"gas runs out", 50, 1, 1, 1000, 120, 40, true, 0},
        // The damage is the effective speed per minute, each second.
        {"damaged", 1000, 30, 1, 1000, 400, 29, true, 0},
        // Broken: the next location, its start, and the beam after it.
        // Broken: the next location, its start, and the beam after it with its own health and
        // full gas time (location 2's 30 s, not the 29 s left on the broken one).
        {"broken", 5, 30, 3, 1010, 300, 30, false, 1},
    };
    for (const auto& c : cases) {
        SavedGame game;
        game.deep = 1000;
        game.bigBeam = true;
        game.beamHealth = c.health;
        game.gasTime = c.gas;
        loads.clear();
        StartUp(game, c.seconds);
        ASSERT_EQ(loads.size(), 1u) << c.name;
        EXPECT_EQ(Last().deep, c.deep) << c.name;
        EXPECT_EQ(Last().bigBeamHealth, c.bigHealth) << c.name;
        EXPECT_EQ(Last().bigBeamGasTime, c.gasAfter) << c.name;
        EXPECT_EQ(Last().bigBeamIsSet, c.standing) << c.name;
        EXPECT_EQ(Last().locationNumber, c.location) << c.name;
    }
}

TEST_F(OfflineReplay, TheEntryThatFillsTheStorageGetsWhatFitsAndNothingComesAfter) {
    SavedGame game;
    game.deep = 1500;
    game.location = 1;
    game.capacity = 2;
    StartUp(game, 5);
    EXPECT_EQ(Last().resourcesCount, (std::vector<double>{1, 1}));
    EXPECT_EQ(Last().deep, 1505.0);  // the start-up run stopped after the first second
}

TEST_F(OfflineReplay, TheDepthChangeRowsApplyAboveTheFirstKilometreWithTheSavedLadles) {
    struct Case {
        std::optional<int> ladle;
        std::vector<double> produced;
    };
    const Case cases[] = {{1, {2, 3}}, {2, {4, 6}}, {9, {0, 0}}, {0, {0, 0}}, {-3, {0, 0}}, {std::nullopt, {0, 0}}};
    for (const auto& c : cases) {
        SavedGame game;
        game.deep = 1000;  // exactly: the opening list for the first second
        game.location = 1;
        game.ladleLevel = c.ladle;
        loads.clear();
        StartUp(game, 2);
        EXPECT_EQ(Last().resourcesCount, c.produced) << (c.ladle ? *c.ladle : -100);
    }
}

TEST_F(OfflineReplay, SpawnTimersComeByPositionAndTheShopTimersRunDown) {
    SavedGame game;
    game.chestDelay = 30;
    StartUp(game, 0);
    EXPECT_EQ(Last().boxesSpawnTick, 7.0);
    EXPECT_EQ(Last().boosterSpawnTick, 11.0);
    EXPECT_EQ(Last().chestSpawnTick, 9.0);
    EXPECT_EQ(Last().chestDelay, 30.0);

    StartUp(game, 10);
    EXPECT_EQ(Last().chestDelay, 20.0);
    EXPECT_EQ(Last().ladleBoostTime, 20.0);
    EXPECT_EQ(Last().ladleRefreshTime, 30.0);
    EXPECT_EQ(Last().ladleChanges, 2.0);
    // The chest timer ran down from 9 and restarted from its period: 9 ... 0, 3.
    EXPECT_EQ(Last().chestSpawnTick, 3.0);
}

TEST_F(OfflineReplay, BigChestsOnlyAtListedKilometresAhead) {
    struct Case {
        double deep;
        int location;
        int64_t seconds;
        bool due;
    };
    const Case cases[] = {{500, 0, 10, false}, {2990, 2, 2, true}, {3500, 2, 10, false}};
    for (const auto& c : cases) {
        SavedGame game;
        game.deep = c.deep;
        game.location = c.location;
        StartUp(game, c.seconds);
        EXPECT_EQ(Last().bigChestIsSet, c.due) << c.deep;
        // Past the last listed kilometre no chest is ever due again.
        if (c.deep == 3500) StartUp(game, 10);
        EXPECT_EQ(Last().bigChestIsSet, c.due) << c.deep;
    }
}

TEST_F(OfflineReplay, AResumeDuringAnAdvertOrAPurchaseDoesNothing) {
    for (bool* flag : {&GameData::AdvertiseLoad, &GameData::BuyLoad}) {
        *flag = true;
        loads.clear();
        Resume(SavedGame{}, 100);
        EXPECT_TRUE(loads.empty());
        *flag = false;
    }
    // Without an entry built in this process a resume does nothing either.
    Save::SaveCreator::setResave(nullptr);
    auto controller = std::make_unique<OfflineController>(0, *config_);
    controller->ReloadGame(100);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(coldStarts, 3);
}

TEST_F(OfflineReplay, SecondsAreCappedAndNegativeOnesReplayNothing) {
    SavedGame full;
    full.deep = 1234.7;
    full.capacity = 0;
    auto controller = StartUp(full, 1LL << 40);
    EXPECT_EQ(controller->tick, 2147483647);
    EXPECT_EQ(Last().deep, 1234.0);

    SavedGame game;
    game.deep = 1234.7;
    game.chestDelay = 30;
    controller = StartUp(game, -5);
    EXPECT_EQ(controller->tick, 0);
    EXPECT_EQ(Last().deep, 1234.0);
    EXPECT_EQ(Last().chestDelay, 30.0);
}

TEST_F(OfflineReplay, ADamagedDrillSpeedOrLocationDrillsNothingOrStartsAtTheFirst) {
    for (double speed : {-600.0, 1e300}) {
        SavedGame game;
        game.deep = 500;
        game.drillPerMinute = speed;
        StartUp(game, 10);
        EXPECT_EQ(Last().deep, 500.0) << speed;
        EXPECT_EQ(Last().locationNumber, 0) << speed;
    }
    SavedGame game;
    game.location = -4;
    StartUp(game, 10);
    EXPECT_EQ(Last().locationNumber, 0);
    EXPECT_EQ(Last().deep, 100.0);
}

TEST_F(OfflineReplay, ASaveWithoutOneOfTheSevenListsIsANewGame) {
    Json entry = SavedGame{}.Entry();
    entry["save"].erase(entry["save"].begin() + 4);  // "BSC"
    Save::SaveCreator::Load(entry);
    OfflineController controller(10, *config_);
    EXPECT_TRUE(loads.empty());
    EXPECT_EQ(coldStarts, 1);
}

}  // namespace

namespace {

Json ShippedGameConfig() {
    std::ifstream in(std::string(DELVMAR_SOURCE_DIR) + "/assets/defaults/game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

}  // namespace

// After a replay breaks a big beam, the next one is that location's own: a gas reset restores its
// full health, not the broken beam's, and its gas time starts full.
TEST_F(OfflineReplay, TheNextBigBeamAfterABreakHasItsOwnHealthAndGas) {
    Json config = SmallConfig();
    config["Location"][2]["king_beam_health"] = 100000;
    Use(config);
    SavedGame game;
    game.deep = 1000;
    game.bigBeam = true;
    game.beamHealth = 5;
    game.gasTime = 3;
    // 1 s breaks the beam, 200 s drill 1000 m at 5 m/s, then the next beam takes 40 s of hits.
    StartUp(game, 241);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(Last().locationNumber, 1);
    EXPECT_EQ(Last().deep, 2000);
    EXPECT_TRUE(Last().bigBeamIsSet);
    // Location 2's gas is 30 s: one reset to its full health, then 300 a second.
    const double gas = Last().bigBeamGasTime;
    EXPECT_GT(gas, 0);
    EXPECT_LE(gas, 30);
    EXPECT_GT(Last().bigBeamHealth, 120);  // never the broken beam's 120
    const double hitsSinceReset = 30 - gas;
    EXPECT_DOUBLE_EQ(Last().bigBeamHealth, 100000 - 300 * hitsSinceReset);
}

// With the shipped configuration's fractional speeds the replay stops exactly on the next start
// kilometre, and the big beam loses the effective speed cut to whole metres each second.
TEST_F(OfflineReplay, TheShippedSpeedsStandExactlyOnTheStartKilometreAndHitInWholeNumbers) {
    Use(ShippedGameConfig());
    struct Case {
        const char* name;
        int location;
        double deep, speed;  // metres, per minute
        double boundary, fullHealth, fullGas, hit;
    };
    const Case cases[] = {
        {"location 0, bit 2", 0, 4990, 63.6, 5000, 10177, 287, 63},
        {"location 1, bit 3 through rigidity 0.06", 1, 11990, 134.83, 12000, 14325, 273, 126},
    };
    for (const auto& c : cases) {
        SavedGame game;
        game.location = c.location;
        game.deep = c.deep;
        game.drillPerMinute = c.speed;
        game.capacity = 1e12;
        loads.clear();
        StartUp(game, 100);
        ASSERT_EQ(loads.size(), 1u) << c.name;
        EXPECT_EQ(Last().deep, c.boundary) << c.name;
        EXPECT_TRUE(Last().bigBeamIsSet) << c.name;
        EXPECT_EQ(Last().locationNumber, c.location) << c.name;
        const double hits = c.fullGas - Last().bigBeamGasTime;
        EXPECT_GT(hits, 50) << c.name;
        EXPECT_DOUBLE_EQ(Last().bigBeamHealth, c.fullHealth - c.hit * hits) << c.name;
    }
}
