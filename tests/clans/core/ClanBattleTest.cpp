/*
 * Drives the battle event of the clans core against the fake clans server and a clock the tests
 * move by hand. A test sets the server's answers, hands over a battle id, a next start time and a
 * flag, or asks for a synchronisation, then runs frames until it ends. Results are read from the
 * request count, the held battle and two counters fed by callbacks: announced for state changes,
 * finished for ended synchronisations. Answers arrive over frames, so a counter has to be read
 * before the call whose effect is awaited.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clans/core/ClanCoreTestSupport.h"

namespace {

using namespace std::chrono_literals;
using clanstest::ClanCoreTest;
using fixtures::Answer;
using Json = nlohmann::ordered_json;

class ClanBattle : public ClanCoreTest {
protected:
    // Set in the constructor because the core is made during SetUp, from settings that depend on
    // this flag.
    ClanBattle() { battleEventsEnabled = true; }
    // The alert of 600 s gives the edge the tests probe: a battle 600 s ahead is in process, one
    // 601 s ahead is not.
    Clans::ClanParams Params() const override {
        Clans::ClanParams parameters(Json{{"events", {{"battle", {{"time_to_alert", 600}, {"pers_prizes_count", 3}}}}}});
        return parameters;
    }
    void SetUp() override {
        ClanCoreTest::SetUp();
        Connect(false);
        events()->OnEventStateChanged.Add([this](Clans::EventType) { ++announced; });
        battle().OnSynchronizeFinished.Add([this] { ++finished; });
    }
    Clans::EventsCore* events() const { return core->EventsCore(); }
    Clans::BattleEvent& battle() const { return events()->BattleEvent(); }
    // Battle data as a validation hands it over; waits until that synchronisation ends.
    void Update(int64_t battleId, int64_t next, bool have) {
        // Read first, so that an end raised within the call itself is counted too.
        const int before = finished;
        battle().UpdateBattleData(battleId, next, have);
        RunUntil([&] { return finished > before; });
    }
    // Runs: waits for its end; else frames for a while so a late request would show.
    void Sync(bool force, bool runs = true) {
        const int before = finished;
        battle().SynchronizeBattle(force);
        // A run is awaited by its end signal. A refused one raises no signal, so only letting some
        // time pass can show that it sent nothing.
        if (runs) RunUntil([&] { return finished > before; });
        else Settle(60ms);
    }
    // A null battle stands for a clan without one; the leader list is empty unless given.
    void Serve(const Json& battleJson, const Json& users = Json::array()) {
        fake.Respond("clan-user/battle-info", {{"battle", battleJson}});
        fake.Respond("clan-user/battle-top-users", {{"users", users}});
    }
    int announced = 0;
    int finished = 0;
};

TEST_F(ClanBattle, WhetherTheEventIsInProcess) {
    struct Case {
        const char* name;
        const char* rewardMarker;
        int64_t battleId;
        Json battle;  // null: the server reports no battle
        int64_t next;
        bool have;
        bool user;
        bool expected;
    };
    // Must equal the scripted clock, as the rows place battles by offsets from it: t + 600 leaves
    // exactly the 600 s of the alert, t + 601 one second too many.
    const int64_t t = 1000000;
    // p1 is the user set in the one row with user true. There the marker 5 says that the ordinary
    // reward of battle 5 is taken, yet p1's place in this list leaves a top reward open, which
    // keeps the ended event in process.
    const Json topUsers = Json::array({{{"player_id", "p1"}, {"battle_score", 9}}});
    const std::vector<Case> cases = {
        {"running", "0", 5, {{"id", 5}, {"start_date", t - 10}, {"end_date", t + 10}}, -1, true, false, true},
        {"ended, reward not taken", "0", 5, {{"id", 5}, {"start_date", t - 90}, {"end_date", t - 10}}, -1, true,
         false, true},
        {"ended, reward taken", "5", 5, {{"id", 5}, {"start_date", t - 90}, {"end_date", t - 10}}, -1, true, false,
         false},
        {"ended, top reward open", "5", 5, {{"id", 5}, {"start_date", t - 90}, {"end_date", t - 10}}, -1, true, true,
         true},
        {"next battle within the alert", "0", -1, nullptr, t + 600, false, false, true},
        {"next battle beyond the alert", "0", -1, nullptr, t + 601, false, false, false},
        {"next battle passed, none reported", "0", -1, nullptr, t - 5, false, false, true},
        {"next battle passed, battle on", "0", -1, nullptr, t - 5, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        core->InitState({{"evntsCr", {{"bttlEvnt", {{"rwrd_id", c.rewardMarker}}}}}});
        WritableState().SetUser(
            c.user ? std::make_shared<Clans::ClanUser>(Json{{"player_id", "p1"}, {"clan_id", "c1"}}) : nullptr);
        Serve(c.battle, topUsers);
        // Clears the id, next time and flag of the row before. The first four rows all pass 5, -1
        // and true, and repeating the values of a held battle starts nothing, so without this the
        // wait in Update would run to its limit.
        Update(-1, -1, false);
        Update(c.battleId, c.next, c.have);
        // A null battle is a valid answer, so those rows count as successful too.
        EXPECT_TRUE(battle().IsSynchronizeSuccess());
        EXPECT_EQ(battle().EventInProccess(), c.expected);
        EXPECT_EQ(events()->GetEventWithCard(), nullptr);  // no card template in these settings
    }
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

TEST_F(ClanBattle, SynchronisationIsGatedAndFailuresShapeTheNextOne) {
    // Nothing known: no request, nothing held, the end still raised.
    Update(-1, -1, false);
    EXPECT_EQ(fake.RequestCount(), 0u);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(battle().Battle());
    EXPECT_TRUE(battle().LeaderTop().empty());

    // Battle 0 with a known next time: both requests for battle 0.
    Serve({{"id", 0}, {"start_date", now + 50}, {"end_date", now + 500}});
    Update(0, now + 50, false);
    ASSERT_EQ(fake.RequestCount(), 2u);
    EXPECT_EQ(fake.Requests()[0].path, "/clan-user/battle-info");
    EXPECT_EQ(fake.Requests()[0].Field("battle_id"), "0");
    EXPECT_EQ(fake.Requests()[1].Field("battle_id"), "0");
    EXPECT_EQ(announced, 1);  // a new battle object
    // The same values and the held battle's id: nothing.
    battle().UpdateBattleData(0, now + 50, false);
    Settle();
    EXPECT_EQ(fake.RequestCount(), 2u);
    EXPECT_EQ(finished, 2);

    // The gate lasts 120 s and opens at its last second: at 119 s nothing is sent, at 120 s the
    // pair of requests goes out and the count moves from 2 to 4.
    now += 119;
    Sync(false, false);
    EXPECT_EQ(fake.RequestCount(), 2u);
    now += 1;
    Sync(false);
    EXPECT_EQ(fake.RequestCount(), 4u);
    EXPECT_EQ(announced, 1);  // refreshed in place: no change announced

    // A failed battle request: the next unforced synchronisation runs at once.
    fake.Always("clan-user/battle-info", Answer::Refusal(5, "down"));
    // A refused battle request ends the run before the leader list is asked for, so the two runs
    // add one request each: 4, 5, 6. The second needs no clock step, because this failure leaves
    // the gate open.
    now += 120;
    Sync(false);
    EXPECT_FALSE(battle().IsSynchronizeSuccess());
    Sync(false);
    EXPECT_EQ(fake.RequestCount(), 6u);

    // A failed leader top: the battle answer counts, the next waits 120 s.
    Serve({{"id", 0}, {"start_date", now}, {"end_date", now + 500}});
    fake.Always("clan-user/battle-top-users", Answer::Refusal(5, "down"));
    // Runs without a clock step, as the run before it failed. Both requests go out, 6 to 8, and
    // though the run is not a success it closes the gate again.
    Sync(false);
    EXPECT_EQ(fake.RequestCount(), 8u);
    EXPECT_FALSE(battle().IsSynchronizeSuccess());
    now += 119;
    Sync(false, false);
    EXPECT_EQ(fake.RequestCount(), 8u);
}

TEST_F(ClanBattle, AChangeFoundBeforeAFailureIsAnnouncedAfterTheNextSuccess) {
    Serve({{"id", 7}, {"start_date", now}, {"end_date", now + 500}});
    // Battle 7 is new and would be announced, but the refused leader list fails the run, so the
    // announcement is held back until a run succeeds.
    fake.Always("clan-user/battle-top-users", Answer::Refusal(5, "down"));
    Update(7, -1, true);
    EXPECT_EQ(announced, 0);
    fake.Respond("clan-user/battle-top-users", {{"users", Json::array()}});
    // Forced, because a failed leader list has closed the gate and the clock has not moved.
    Sync(true);
    EXPECT_TRUE(battle().IsSynchronizeSuccess());
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(battle().EventInProccess());

    // An unforced synchronisation asked for while one runs is dropped; forced ones run once after it.
    const size_t before = fake.RequestCount();
    const int finishedBefore = finished;
    battle().SynchronizeBattle(true);
    battle().SynchronizeBattle(false);
    RunUntil([&] { return finished > finishedBefore; });
    Settle();
    EXPECT_EQ(fake.RequestCount(), before + 2);
    // The first of these three runs, and the other two merge into a single run after it: two more
    // ends and four more requests. With the one run above that makes 3 ends and 6 requests.
    battle().SynchronizeBattle(true);
    battle().SynchronizeBattle(true);
    battle().SynchronizeBattle(true);
    RunUntil([&] { return finished >= finishedBefore + 3; });
    Settle();
    EXPECT_EQ(finished, finishedBefore + 3);
    EXPECT_EQ(fake.RequestCount(), before + 6);

    // Leaving drops the battle and says so at once.
    const int announcedBefore = announced;
    events()->OnClanLeaved();
    EXPECT_FALSE(battle().Battle());
    EXPECT_GT(announced, announcedBefore);
    EXPECT_FALSE(battle().EventInProccess());
}

TEST_F(ClanBattle, MarkersSavedAsNumbersReadBack) {
    struct Case {
        Json value;
        int64_t expected;
    };
    // Whole numbers are kept, also when negative or stored as a double; a fraction or another type
    // reads as 0. Values above the int64 range stop at INT64_MAX, where a plain cast of
    // 18446744073709551615 would give -1.
    const std::vector<Case> cases = {
        {7, 7}, {Json(uint64_t{12}), 12}, {9.0, 9}, {9.5, 0}, {-3, -3}, {Json(uint64_t{18446744073709551615u}), INT64_MAX},
        {1e300, INT64_MAX}, {true, 0}, {nullptr, 0}, {Json::array({1}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        core->InitState({{"evntsCr", {{"bttlEvnt", {{"rwrd_id", c.value}, {"rwrd_top_key", c.value}}}}}});
        // Whatever type was loaded, the marker is written back as text.
        EXPECT_EQ(core->ToJson()["evntsCr"]["bttlEvnt"]["rwrd_id"], std::to_string(c.expected));
        EXPECT_EQ(core->ToJson()["evntsCr"]["bttlEvnt"]["rwrd_top_key"], std::to_string(c.expected));
    }
}

TEST_F(ClanBattle, TheHeldBattleOfAnotherIdIsDroppedAtOnce) {
    Serve({{"id", 7}, {"start_date", now - 10}, {"end_date", now + 500}});
    Update(7, -1, true);
    ASSERT_TRUE(battle().Battle());
    ASSERT_EQ(battle().Battle()->id, 7);
    // The clan is now in battle 8: the old one goes before the answer, and the change is said.
    Serve({{"id", 8}, {"start_date", now - 5}, {"end_date", now + 900}});
    const int announcedBefore = announced;
    // Called directly, as Update would run frames until the end and hide the moment between the
    // call and the answer, when battle 7 must already be gone.
    battle().UpdateBattleData(8, -1, true);
    EXPECT_FALSE(battle().Battle());
    EXPECT_EQ(announced, announcedBefore + 1);
    RunUntil([&] { return battle().Battle() != nullptr; });
    ASSERT_TRUE(battle().Battle());
    EXPECT_EQ(battle().Battle()->id, 8);
    EXPECT_EQ(fake.Requests().back().Field("battle_id"), "8");
}

TEST_F(ClanBattle, AnEventComingIntoProcessStartsASynchronisation) {
    // Waiting for a battle beyond the alert: not in process, no card, nothing runs.
    Serve(nullptr);
    Update(-1, now + 700, false);
    ASSERT_FALSE(battle().EventInProccess());
    EXPECT_FALSE(battle().IsExecuted());
    // Time passes into the alert: the state change checks the status and the event runs a sync.
    now += 101;
    ASSERT_TRUE(battle().EventInProccess());
    // The count doubles as the index of the next request, used in the last check.
    const size_t before = fake.RequestCount();
    now += 120;  // past the gate
    battle().InvokeEventStateChanged();
    EXPECT_TRUE(battle().IsExecuted());
    RunUntil([&] { return fake.RequestCount() > before; });
    ASSERT_GT(fake.RequestCount(), before);
    EXPECT_EQ(fake.Requests()[before].path, "/clan-user/battle-info");
}

TEST_F(ClanBattle, MarkersAreSavedAsTextAndBadTextReadsZero) {
    core->InitState({{"evntsCr", {{"bttlEvnt", {{"rwrd_id", "abc"}, {"rwrd_top_key", "12"}}}}}});
    EXPECT_EQ(core->ToJson()["evntsCr"].dump(),
              R"({"bttlEvnt":{"rwrd_id":"0","rwrd_top_key":"12","lst_top_anltcs_key":"0"}})");
    EXPECT_TRUE(battle().IsTopRewardTaken(12));
    EXPECT_FALSE(battle().IsTopRewardTaken(13));
}

TEST_F(ClanBattle, DisabledBattleEventsFollowTheServerButAnnounceNothing) {
    Clans::ClanCoreServices services;
    services.actualTime = [this] { return now; };
    services.gameServer = [this]() -> IGameServerConnection* { return &gameServer; };
    Clans::ClansService service(services);
    // Turned off only now, when the fixture's core already exists, so the two cores differ: the
    // new one does not support battle events, the fixture's still does.
    battleEventsEnabled = false;
    ClanCore* other = service.Init(Settings());
    other->ConnectWithGame(&game, &analytics);
    int otherAnnounced = 0;
    other->EventsCore()->OnEventStateChanged.Add([&](Clans::EventType) { ++otherAnnounced; });
    Serve({{"id", 3}, {"start_date", now}, {"end_date", now + 500}});
    int done = 0;
    other->EventsCore()->BattleEvent().OnSynchronizeFinished.Add([&] { ++done; });
    other->EventsCore()->UpdateBattleData(3, -1, true);
    RunUntil([&] { return done > 0; });
    EXPECT_TRUE(other->EventsCore()->BattleEvent().EventInProccess());
    EXPECT_EQ(otherAnnounced, 0);
    EXPECT_EQ(other->EventsCore()->GetEventWithCard(), nullptr);
    EXPECT_FALSE(other->EventsCore()->IsEventSupported(Clans::EventType::Battle));
    EXPECT_TRUE(events()->IsEventSupported(Clans::EventType::Battle));
}

}  // namespace
