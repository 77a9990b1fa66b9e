/*
 * Checks the player profile cache and the clan cache held by the clans state: how long an entry
 * stays fresh, what is asked for again and how failures come back. Profiles come from the fake
 * game server, which answers within the call and logs the ids of each request in asked. Clans come
 * from the fake clans server, so a test that loads one runs frames until the answer is in. Entries
 * age by moving now, not by waiting.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/clans/core/ClanCoreTestSupport.h"

namespace {

using clanstest::ClanCoreTest;
using fixtures::Answer;
using Json = nlohmann::ordered_json;

class ClanCaches : public ClanCoreTest {
protected:
    void SetUp() override {
        ClanCoreTest::SetUp();
        Connect(false);
        gameServer.nicks = {{"p2", "Two"}, {"p3", "Three"}};
        // q0 to q9 serve the batch test; an id missing from nicks, such as ghost, is a player
        // without a record.
        for (int i = 0; i < 10; ++i) gameServer.nicks["q" + std::to_string(i)] = "Q" + std::to_string(i);
    }
    Clans::PlayerProfileCache& Profiles() { return *State().ProfileCache(); }
    Clans::ClanCache& ClanStore() { return *State().ClanCache(); }

    // Loads one profile and answers what it reported.
    std::string Get(const std::string& id) {
        // Stays "none" if neither callback runs. No frames are run here, so the load has to answer
        // within the call.
        std::string result = "none";
        Profiles().GetPlayerAsync(
            id, [&](Clans::IPlayerProfile* profile) { result = profile->IsLocal() ? "local" : profile->Nickname(); },
            [&](int64_t code, const std::string& message) { result = std::to_string(code) + " " + message; });
        return result;
    }
};

TEST_F(ClanCaches, AProfileIsFreshForSixHundredSeconds) {
    EXPECT_EQ(Get("p2"), "Two");
    now += 599;
    EXPECT_EQ(Get("p2"), "Two");
    EXPECT_EQ(gameServer.asked.size(), 1u);
    now += 1;  // exactly 600 seconds after the load: still fresh
    EXPECT_EQ(Get("p2"), "Two");
    EXPECT_EQ(gameServer.asked.size(), 1u);
    now += 1;  // 601 seconds after the load
    EXPECT_EQ(Get("p2"), "Two");
    EXPECT_EQ(gameServer.asked.size(), 2u);
    // The local player is answered by the game itself.
    EXPECT_EQ(Get("p1"), "local");
    EXPECT_EQ(gameServer.asked.size(), 2u);
    EXPECT_EQ(Profiles().LocalPlayer().Score(), 1234);
}

TEST_F(ClanCaches, AnUnknownPlayerStaysWithoutARecord) {
    // An unknown id is a success with an empty nickname, not a failure; its entry keeps the
    // register date -1 and the default icon.
    EXPECT_EQ(Get("ghost"), "");
    Clans::IPlayerProfile* ghost = Profiles().GetCachedPlayer("ghost");
    EXPECT_EQ(ghost->RegisterDate(), -1);
    EXPECT_EQ(ghost->Icon(), Clans::PredefinedIcon::DefaultIcon());
    EXPECT_EQ(Get("ghost"), "");
    EXPECT_EQ(gameServer.asked.size(), 2u);  // not valid: asked again
    // Known players take their icon from the record.
    Get("p2");
    auto icon = std::dynamic_pointer_cast<Clans::PredefinedIcon>(Profiles().GetCachedPlayer("p2")->Icon());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->Id(), 3);
}

TEST_F(ClanCaches, ABatchAsksOnceForTheStaleIdsOnly) {
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back("q" + std::to_string(i));
    int done = 0;
    // Seven ids are loaded now and the other three 400 s later, so the list holds two ages and
    // each later step makes just one group stale.
    Profiles().LoadPlayersAsync(std::vector<std::string>{"q0", "q1", "q3", "q4", "q6", "q8", "q9"}, [&] { ++done; },
                                nullptr);
    ASSERT_EQ(gameServer.asked.size(), 1u);
    now += 400;
    Profiles().LoadPlayersAsync(std::vector<std::string>{"q2", "q5", "q7"}, [&] { ++done; }, nullptr);
    now += 300;  // the first seven are 700 s old, the three 300 s
    gameServer.asked.clear();
    ids.push_back("p1");  // the local player is never asked for
    Profiles().LoadPlayersAsync(ids, [&] { ++done; }, nullptr);
    ASSERT_EQ(gameServer.asked.size(), 1u);
    EXPECT_EQ(gameServer.asked[0], (std::vector<std::string>{"q0", "q1", "q3", "q4", "q6", "q8", "q9"}));

    gameServer.asked.clear();
    // The seven were reloaded 301 s ago and are fresh; the three are 300 + 301 = 601 s old, one
    // second past the limit.
    now += 301;  // now only the three are stale
    Profiles().LoadPlayersAsync(ids, [&] { ++done; }, nullptr);
    ASSERT_EQ(gameServer.asked.size(), 1u);
    EXPECT_EQ(gameServer.asked[0], (std::vector<std::string>{"q2", "q5", "q7"}));
    // Only fresh and local ids: at once, no request.
    Profiles().LoadPlayersAsync(std::vector<std::string>{"q2", "p1"}, [&] { ++done; }, nullptr);
    EXPECT_EQ(gameServer.asked.size(), 1u);
    // Five loads, five ends: the one that needed no request calls back as well.
    EXPECT_EQ(done, 5);
}

TEST_F(ClanCaches, AFailedBatchChangesNoProfile) {
    gameServer.fails = std::make_pair(int64_t{500}, std::string("boom"));
    int64_t code = 0;
    std::string message;
    Profiles().LoadPlayersAsync(std::vector<std::string>{"p2"}, nullptr, [&](int64_t c, const std::string& m) {
        code = c;
        message = m;
    });
    EXPECT_EQ(code, 500);
    EXPECT_EQ(message, "boom");
    // The failure leaves the entry as it was before any load, with an empty nickname.
    EXPECT_EQ(Profiles().GetCachedPlayer("p2")->Nickname(), "");
}

TEST_F(ClanCaches, AClanLoadLeavesOutJoinRequestsWhenAsked) {
    Clans::Clan clan(Json{{"id", "c1"},
                          {"clan_members", Json::array({{{"player_id", "p2"}, {"role", 1}},
                                                        {{"player_id", "p3"}, {"role", 0}}})}});
    int done = 0;
    // True leaves out members of role 0, the join requests, so only p2 is asked for. The second
    // load takes both, but p2 is fresh by then, which leaves p3.
    Profiles().LoadPlayersForClanAsync(&clan, true, [&] { ++done; }, nullptr);
    Profiles().LoadPlayersForClanAsync(&clan, false, [&] { ++done; }, nullptr);
    EXPECT_EQ(gameServer.asked, (std::vector<std::vector<std::string>>{{"p2"}, {"p3"}}));
    Clans::Clan empty("c2");
    // A clan without members ends in success and sends no request.
    Profiles().LoadPlayersForClanAsync(&empty, false, [&] { ++done; }, nullptr);
    EXPECT_EQ(done, 3);
    EXPECT_EQ(gameServer.asked.size(), 2u);
}

TEST_F(ClanCaches, TheInputsAreChecked) {
    struct Case {
        const char* name;
        std::function<void(FailBlock)> call;
        std::string message;
    };
    // The two clan rows also differ in the force flag: a forced load with a bad id is refused just
    // the same.
    const std::vector<Case> cases = {
        {"no player id", [&](FailBlock f) { Profiles().GetPlayerAsync(std::nullopt, [](Clans::IPlayerProfile*) {}, f); },
         "Incorrect PlayerId"},
        {"empty player id", [&](FailBlock f) { Profiles().GetPlayerAsync("", [](Clans::IPlayerProfile*) {}, f); },
         "Incorrect PlayerId"},
        {"no clan id", [&](FailBlock f) { ClanStore().LoadClanAsync(std::nullopt, false, nullptr, f); }, "Incorrect ClanId"},
        {"empty clan id", [&](FailBlock f) { ClanStore().LoadClanAsync("", true, nullptr, f); }, "Incorrect ClanId"},
        {"no clan", [&](FailBlock f) { Profiles().LoadPlayersForClanAsync(nullptr, false, nullptr, f); }, "Clan is null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int64_t code = 0;
        std::string message;
        c.call([&](int64_t cd, const std::string& m) {
            code = cd;
            message = m;
        });
        EXPECT_EQ(code, -1);
        EXPECT_EQ(message, c.message);
    }
    EXPECT_TRUE(gameServer.asked.empty());
    // Clan requests need frames to reach the fake server, so one sent by mistake would show only
    // after some have run.
    Settle();
    EXPECT_EQ(fake.RequestCount(), 0u);
}

TEST_F(ClanCaches, WithoutAGameServerOtherPlayersFailAtOnce) {
    // Only other players depend on the game server; the local one comes from the game and still
    // loads.
    gameServerPresent = false;
    EXPECT_EQ(Get("p2"), "-1 Game server not available");
    EXPECT_EQ(Get("p1"), "local");
}

TEST_F(ClanCaches, AClanIsFreshForTwoMinutesAndAForcedLoadUpdatesTheHeldObject) {
    // Each answer carries a new title, so the title tells which answer last filled the held clan.
    int title = 0;
    fake.Handle("clan/view", [&](const fixtures::RecordedRequest&) {
        return Answer::Envelope({{"clan", {{"id", "c9"}, {"title", "T" + std::to_string(++title)}}}});
    });
    std::shared_ptr<Clans::Clan> held;
    // Runs frames until the success callback has given a clan; null means that none arrived in
    // time.
    auto load = [&](bool force) {
        std::shared_ptr<Clans::Clan> got;
        ClanStore().LoadClanAsync("c9", force, [&](std::shared_ptr<Clans::Clan> clan) { got = clan; }, nullptr);
        RunUntil([&] { return got != nullptr; });
        return got;
    };
    held = load(false);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->Title(), "T1");
    now += 120;
    // At exactly 120 s the clan is still fresh, so no request goes out and the count stays at 1.
    EXPECT_EQ(load(false), held);
    EXPECT_EQ(fake.RequestCount(), 1u);
    EXPECT_EQ(load(true), held);  // forced: asked again, the same object updated
    EXPECT_EQ(held->Title(), "T2");
    // One second past the limit, counted from the forced load. The refresh fills the same object
    // again, so held shows T3 without being assigned anew.
    now += 121;
    EXPECT_EQ(load(false), held);
    EXPECT_EQ(held->Title(), "T3");
    EXPECT_EQ(fake.RequestCount(), 3u);
    EXPECT_EQ(ClanStore().GetClan("c9"), held);
}

}  // namespace
