/*
 * Checks when the countdowns for beams, chests, boxes, boosters and brilliants fire, and how they
 * are saved and loaded. SetUp loads a configuration with short periods and hooks counters to the
 * spawn events; a test then calls Make to create the controller and Run to pass time. The tests
 * drive the controller through game events, such as a new kilometre or a broken beam, and judge it
 * by the counters, the recorded times and the time left on its timers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/core/InvariantNumber.h"
#include "game/core/events/EventManager.h"
#include "game/core/spawn/SpawnTimeController.h"
#include "platform/engine/GameObject.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

class OnlineClock : public fakes::FakeTimeModule {
public:
    int64_t OnlineTime() override { return online; }
    int64_t online = 1000;
};

// Periods: beam 5 s, box 12 s, chest 10 s, booster 20 s; chest and box from 1 km, booster
// from 2 km. Brilliant: online over 10 s, 4 s between two, 3 s after a pick-up, 1 s without adverts.
class SpawnTimers : public gametest::GameTest {
protected:
    // The table tests call TearDown and SetUp again on the same fixture object, where member
    // initialisers do not run a second time, so the counters and flags have to be reset here.
    void SetUp() override {
        GameTest::SetUp();
        smallBeams = chests = boxes = boosters = 0;
        now = 0.0;
        brilliants.clear();
        advertsReady = true;
        clock.online = 1000;
        std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
        std::stringstream text;
        text << in.rdbuf();
        Json config = Json::parse(text.str());
        // Replaces the whole Spawn object, so a key left out of this list is absent rather than
        // taken from the defaults file.
        config["Spawn"] = {{"boxes_start_spawn_km", 1}, {"chests_start_spawn_km", 1}, {"resource_spawn_divider", 150},
                           {"beam_spawn_time", 5},      {"boxes_spawn_time", 12},    {"chests_spawn_time", 10},
                           {"booster_spawn_time", 20},  {"booster_start_spawn_km", 2}};
        config["Conditions"][0]["online_time"] = 10;
        config["Conditions"][0]["dont_spawn_brill_time"] = 4;
        config["Conditions"][0]["dont_touch_brill_time"] = 3;
        config["Conditions"][0]["without_ads_time"] = 1;
        LocalizeAndConfigPas::SetConfigurationFile(config.dump());
        ASSERT_FALSE(GameConfigurationManager::Instance().UsesDefault());
        TrustedTime::SetClockForTests(&clock);
        EventManager::BeamSpawn.Subscribe([this](bool isBig, bool) {
            if (!isBig) ++smallBeams;
        });
        EventManager::ChestSpawn.Subscribe([this] { ++chests; });
        EventManager::BoxSpawn.Subscribe([this] { ++boxes; });
        EventManager::BoosterSpawn.Subscribe([this] { ++boosters; });
        // Run advances now after each frame, so a brilliant is stamped with the start of its
        // frame; the gap between two stamps is not affected.
        EventManager::SpawnUniqRes.Subscribe([this] { brilliants.push_back(now); });
    }
    // Needs SetUp first. The lambda reads the fixture's flag at each call, so a test can switch
    // adverts off later; the closing Run(0.0) passes one frame without moving now.
    void Make() {
        timers = engine::GameObject::Create("SpawnTime")->AddComponent<SpawnTimeController>();
        timers->advertsReady = [this] { return advertsReady; };
        Run(0.0);
    }
    // Frames of 0.1 s until that many seconds have passed.
    void Run(double seconds) {
        // The added 0.5 rounds to the nearest frame, as the cast truncates: 9.8 s give 98 frames
        // even if the product falls just short. Zero seconds still run one frame, of zero length.
        const int frames = static_cast<int>(seconds * 10.0 + 0.5);
        for (int i = 0; i < (frames == 0 ? 1 : frames); ++i) {
            Frames(1, frames == 0 ? 0.0 : 0.1);
            if (frames != 0) now += 0.1;
        }
    }
    void GoToKm(double km) {
        GameData::deep = km * 1000.0;
        EventManager::NewKmDeepEvent();
    }

public:
    // Public because the case lambdas reach these members through a SpawnTimers&, which protected
    // access from the derived test class would not allow.
    OnlineClock clock;
    SpawnTimeController* timers = nullptr;
    bool advertsReady = true;
    int smallBeams = 0, chests = 0, boxes = 0, boosters = 0;
    double now = 0.0;
    std::vector<double> brilliants;
};

TEST_F(SpawnTimers, ChestsStartAtTheirKilometreThenComeOncePerPeriod) {
    GameData::withoutAdv = 0;  // no brilliant in the way
    Make();
    Run(30.0);
    EXPECT_EQ(chests, 0);
    EXPECT_EQ(boxes, 0);
    EXPECT_FALSE(timers->chestTimerIsWork);

    GoToKm(1.0);
    Run(9.8);
    EXPECT_EQ(chests, 0);
    Run(0.4);
    EXPECT_EQ(chests, 1);
    // A later kilometre adds no second period.
    GoToKm(2.0);
    // 10.2 s have passed since 1 km: 9.6 more make 19.8, just short of the second chest, and the
    // next 0.4 carry it past 20.
    Run(9.6);
    EXPECT_EQ(chests, 1);
    Run(0.4);
    EXPECT_EQ(chests, 2);
    EXPECT_EQ(boxes, 1);  // 12 s after 1 km
    EXPECT_EQ(boosters, 0);  // 20 s after 2 km
    Run(10.2);
    EXPECT_EQ(boosters, 1);
    Run(20.0);
    EXPECT_EQ(boosters, 2);  // its own BoosterSpawn restarts it
}

TEST_F(SpawnTimers, ABigBeamFreezesTheSmallBeamUntilItBreaks) {
    Make();
    Run(4.8);
    EXPECT_EQ(smallBeams, 0);
    Run(0.4);
    EXPECT_EQ(smallBeams, 1);
    // Due beams wait for the last one to break.
    Run(20.0);
    EXPECT_EQ(smallBeams, 1);

    EventManager::BeamCrashEvent();
    // These 2 s of countdown are lost to the big beam: were they kept, the small one would come 3
    // s after the crash and the check at 4.8 s would fail.
    Run(2.0);
    EventManager::BeamSpawnEvent(true, false);
    Run(30.0);
    EXPECT_EQ(smallBeams, 1);
    EventManager::BeamCrashEvent();
    Run(4.8);
    EXPECT_EQ(smallBeams, 1);
    Run(0.4);
    EXPECT_EQ(smallBeams, 2);
}

TEST_F(SpawnTimers, TheListHoldsTheFourRemaindersInOrder) {
    Make();
    GoToKm(2.0);
    // After 2.5 s the periods 5, 12, 10 and 20 leave 2.5, 9.5, 7.5 and 17.5. The key bstk occurs
    // twice, so only its position tells box from booster.
    Run(2.5);
    EventManager::SaveGameEvent();
    const Json& entry = Save::SaveCreator::save();
    ASSERT_EQ(entry["save"].size(), 1u);
    EXPECT_EQ(InvariantNumber::DumpJson(entry["save"][0]),
              R"({"TSC":[{"sbst":2.5},{"bstk":9.5},{"cstk":7.5},{"bstk":17.5}]})");
}

struct RestoreCase {
    const char* name;
    bool firstStart;
    double chest, box, booster;
    // Expected remainders right after the load and after a NewKmDeep at 5 km.
    float chestLeft, boxLeft, boosterLeft;
};

// No frame runs between load and check, so the times are exact. On a first load a tick of 3
// survives the depth check, which would otherwise start a full 10 s, and 40 is not cut to the 12 s
// period. The beam's 1.5 s are taken in all three cases.
TEST_F(SpawnTimers, ALoadRestoresTheCountdownsAndTheNextDepthCheckAddsNothing) {
    const RestoreCase cases[] = {
        {"first load", true, 3.0, 40.0, 40.0, 3.0f, 40.0f, 40.0f},
        // A negative tick: the depth had not reached that timer; the depth check starts it.
        {"not reached", true, -1.0, -1.0, -1.0, 10.0f, 12.0f, 20.0f},
        // A resume leaves the three countdowns as they run.
        {"resume", false, 3.0, 40.0, 40.0, 10.0f, 12.0f, 20.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        GameData::firstStart = c.firstStart;
        Make();
        OfflineCalcData ocd;
        ocd.smallBeamSpawnTime = 1.5;
        ocd.chestSpawnTick = c.chest;
        ocd.boxesSpawnTick = c.box;
        ocd.boosterSpawnTick = c.booster;
        EventManager::LoadGameEvent(ocd);
        GoToKm(5.0);
        EXPECT_FLOAT_EQ(timers->beamTimer->GetTime(), 1.5f);
        EXPECT_FLOAT_EQ(timers->chestTimer->GetTime(), c.chestLeft);
        EXPECT_FLOAT_EQ(timers->boxTimer->GetTime(), c.boxLeft);
        EXPECT_FLOAT_EQ(timers->boosterSpawnTimer->GetTime(), c.boosterLeft);
    }
}

TEST_F(SpawnTimers, ASmallBeamStandingInTheShaftComesBackAtOnce) {
    Make();
    OfflineCalcData ocd;
    ocd.smallBeamSpawnTime = 4.0;
    ocd.smallBeamIsSet = true;
    // The beam comes during the event itself, with no frame run and 4 s still on its countdown.
    EventManager::LoadGameEvent(ocd);
    EXPECT_EQ(smallBeams, 1);
}

// Each case after the first breaks one condition of a state in which a brilliant would come. The
// online time of 10 and the advert time of 1 equal their limits, so reaching a limit is not
// enough.
TEST_F(SpawnTimers, EachConditionOfTheBrilliantBlocksIt) {
    const std::pair<const char*, std::function<void(SpawnTimers&)>> cases[] = {
        {"all hold", [](SpawnTimers&) {}},
        {"short online time", [](SpawnTimers& t) { t.clock.online = 10; }},
        {"one in the storage", [](SpawnTimers&) { GameData::brilliantInTheStorage = true; }},
        {"pause between two", [](SpawnTimers& t) {
             t.timers->spawnDelayTimeConditions = 1000;
             t.timers->StartSpawnDelayTimer();
         }},
        {"recent advert", [](SpawnTimers&) { GameData::withoutAdv = 1; }},
        {"no advert ready", [](SpawnTimers& t) { t.advertsReady = false; }},
        {"no ads at all", [](SpawnTimers& t) { t.timers->advertsReady = nullptr; }},
        {"recent pick-up", [](SpawnTimers& t) {
             t.timers->withoutBrillTimeConditions = 1000;
             EventManager::PickUpUniqEvent(nullptr);
         }},
    };
    for (const auto& [name, breakOne] : cases) {
        SCOPED_TRACE(name);
        TearDown();
        SetUp();
        GameData::withoutAdv = 500;
        Make();
        breakOne(*this);
        Run(6.0);
        EXPECT_EQ(brilliants.size(), std::string(name) == "all hold" ? 1u : 0u);
    }
}

TEST_F(SpawnTimers, BrilliantsKeepTheirPausesApart) {
    GameData::withoutAdv = 500;
    Make();
    Run(30.0);
    ASSERT_GE(brilliants.size(), 5u);
    EXPECT_GE(brilliants[0], 4.0 - 1e-6);
    for (size_t i = 1; i < brilliants.size(); ++i) EXPECT_GE(brilliants[i] - brilliants[i - 1], 4.0 - 1e-6);

    // A pick-up blocks the next one for its own pause, though the other is over.
    timers->withoutBrillTimeConditions = 10;
    // The pick-up pause outlasts the 4 s between two brilliants, so silence through the next 9.8 s
    // can come only from the pick-up.
    EventManager::PickUpUniqEvent(nullptr);
    const double picked = now;
    const size_t before = brilliants.size();
    Run(9.8);
    EXPECT_EQ(brilliants.size(), before);
    Run(1.0);
    ASSERT_EQ(brilliants.size(), before + 1);
    EXPECT_GE(brilliants.back() - picked, 10.0 - 1e-6);
}

}  // namespace
