/*
 * Checks the state that holds the player's clan, clan user, status and unread count: how it is
 * saved to JSON and read back, and when it calls its handlers. Each test starts from a fresh
 * State, sets a user, a status or a clan as needed, and counts calls with lambdas that capture
 * locals by reference. Handlers are attached before the change under test, since an earlier change
 * would go uncounted. The table tests name or number the running case in a trace.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/State.h"
#include "platform/engine/Log.h"

namespace {

using Json = nlohmann::ordered_json;
using Clans::ClanRole;
using Clans::UserStatus;

// The ordered JSON type keeps insertion order, so comparing this list checks the order of the keys
// as well as their names.
std::vector<std::string> Keys(const Json& json) {
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    return keys;
}

// The count is set before any state holds the clan, so this first change reaches no handler.
std::shared_ptr<Clans::Clan> ClanWithJoinRequests(const std::string& id, int joinRequests) {
    auto clan = std::make_shared<Clans::Clan>(id);
    clan->SetJoinRequests(joinRequests);
    return clan;
}

TEST(ClansState, ANewStateSavesItsThreeKeysInOrder) {
    Clans::State state;
    const Json saved = state.ToJSon();
    EXPECT_EQ(Keys(saved), (std::vector<std::string>{"rgstrd", "evntsCr", "wrhs"}));
    EXPECT_EQ(saved["rgstrd"], false);
    EXPECT_EQ(saved["evntsCr"], Json::object());
    EXPECT_EQ(saved["wrhs"], Json::object());
    // Before the first validation the status reads InClan, but the player is in no clan.
    EXPECT_EQ(state.UserStatus(), UserStatus::InClan);
    EXPECT_FALSE(state.IsUserInClan());
}

TEST(ClansState, TheSavedFormIsReadBackAndItsInnerObjectsKept) {
    struct Case {
        const char* name;
        Json save;
        bool registered;
        Json events, warehouse;
    };
    const Json events = {{"battle", {{"id", 4}, {"seen", Json::array({1, 2})}}}};
    const Json warehouse = {{"donations", Json::array({{{"id", "d1"}}})}, {"t", 1.5}};
    const std::vector<Case> cases = {
        {"everything", {{"rgstrd", true}, {"evntsCr", events}, {"wrhs", warehouse}}, true, events, warehouse},
        {"keys missing", Json::object(), false, Json::object(), Json::object()},
        {"registered not a bool", {{"rgstrd", "yes"}, {"wrhs", warehouse}}, false, Json::object(), warehouse},
        {"inner values not objects", {{"rgstrd", true}, {"evntsCr", 3}, {"wrhs", "x"}}, true, Json::object(),
         Json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clans::State state;
        state.FromJson(c.save);
        EXPECT_EQ(state.Registered(), c.registered);
        const Json saved = state.ToJSon();
        EXPECT_EQ(Keys(saved), (std::vector<std::string>{"rgstrd", "evntsCr", "wrhs"}));
        // Text is compared so that key order and the form of numbers count too: 1.5 must come back
        // as 1.5, and the battle's id before its seen list.
        EXPECT_EQ(saved["evntsCr"].dump(), c.events.dump());
        EXPECT_EQ(saved["wrhs"].dump(), c.warehouse.dump());
    }
}

TEST(ClansState, ASavedValueThatIsNoObjectChangesNothing) {
    const Json events = {{"k", 1}};
    for (const Json& bad : {Json::array({1, 2}), Json(12), Json("text"), Json(nullptr), Json(true)}) {
        SCOPED_TRACE(bad.dump());
        Clans::State state;
        // A good save goes in first, so that a bad one which reset the state would show as
        // registered turning false or the events vanishing.
        state.FromJson({{"rgstrd", true}, {"evntsCr", events}});
        state.FromJson(bad);
        EXPECT_TRUE(state.Registered());
        EXPECT_EQ(state.ToJSon()["evntsCr"], events);
    }
}

TEST(ClansState, SettingTheClanMovesTheJoinRequestHandlerAndAnnounces) {
    Clans::State state;
    // The user is set before the clan, because without a user of a fitting role the join request
    // handler stays silent and the counts below would be 0.
    state.SetUser(std::make_shared<Clans::ClanUser>(Json{{"player_id", "p1"}, {"role", 3}}));
    int joinRequestCalls = 0;
    state.OnJoinRequestsCountChanged = [&] { ++joinRequestCalls; };
    std::vector<std::string> changes;
    state.AddOnClanChanged([&](std::shared_ptr<Clans::Clan> clan) { changes.push_back(clan ? clan->Id() : "none"); });

    engine::LogCapture log;
    auto clan = ClanWithJoinRequests("c1", 2);
    state.SetClan(clan);
    EXPECT_EQ(log.Count("JoinRequests: 2"), 1u);
    EXPECT_EQ(joinRequestCalls, 1);
    state.SetClan(clan);  // the same clan again: handler once more, announced again
    EXPECT_EQ(joinRequestCalls, 2);
    clan->SetJoinRequests(3);  // subscribed once, not twice
    EXPECT_EQ(joinRequestCalls, 3);

    auto other = ClanWithJoinRequests("c2", 0);
    state.SetClan(other);
    EXPECT_EQ(joinRequestCalls, 4);
    clan->SetJoinRequests(5);  // the old clan is no longer followed
    EXPECT_EQ(joinRequestCalls, 4);
    state.SetClan(nullptr);
    EXPECT_EQ(joinRequestCalls, 4);
    other->SetJoinRequests(1);
    EXPECT_EQ(joinRequestCalls, 4);
    // Four SetClan calls give four announcements, the repeated clan and the null one included;
    // changes of the join request count add none.
    EXPECT_EQ(changes, (std::vector<std::string>{"c1", "c1", "c2", "none"}));
}

TEST(ClansState, OnlyAModeratorOrAdministratorInTheClanHearsOfJoinRequests) {
    struct Case {
        UserStatus status;
        ClanRole role;
        bool user;
        bool heard;
    };
    const std::vector<Case> cases = {
        {UserStatus::InClan, ClanRole::Administrator, true, true}, {UserStatus::InClan, ClanRole::Moderator, true, true},
        {UserStatus::InClan, ClanRole::Member, true, false},       {UserStatus::InClan, ClanRole::None, true, false},
        {UserStatus::Left, ClanRole::Administrator, true, false},  {UserStatus::InClan, ClanRole::Administrator, false, false},
    };
    for (const auto& c : cases) {
        // Packs the case into one number for the trace: status times ten plus role, and 100 more
        // when a user is set.
        SCOPED_TRACE(static_cast<int>(c.status) * 10 + static_cast<int>(c.role) + (c.user ? 100 : 0));
        Clans::State state;
        state.SetUserStatus(c.status);
        if (c.user)
            state.SetUser(std::make_shared<Clans::ClanUser>(Json{{"player_id", "p1"}, {"role", static_cast<int>(c.role)}}));
        int calls = 0;
        state.OnJoinRequestsCountChanged = [&] { ++calls; };
        auto clan = ClanWithJoinRequests("c1", 1);
        state.SetClan(clan);
        clan->SetJoinRequests(2);
        // A listener hears twice: once when SetClan takes over a clan with 1 request, and once
        // when the count goes to 2.
        EXPECT_EQ(calls, c.heard ? 2 : 0);
    }
}

TEST(ClansState, AnUnchangedUnreadCountIsNotAnnounced) {
    Clans::State state;
    int calls = 0;
    state.OnNewMessagesCountChanged = [&] { ++calls; };
    // Zero is already the count of a new state, so setting it is no change.
    state.SetUnreadedMessageCount(0);
    EXPECT_EQ(calls, 0);
    state.SetUnreadedMessageCount(4);
    state.SetUnreadedMessageCount(4);
    EXPECT_EQ(calls, 1);
}

TEST(ClansState, ClanAndMemberComparisons) {
    Clans::State state;
    Clans::Clan c1("c1");
    EXPECT_FALSE(state.IsUserClan(&c1));
    EXPECT_FALSE(state.IsUserClan(std::string("c1")));
    state.SetClan(std::make_shared<Clans::Clan>("c1"));
    // The state holds another Clan object with the same id, so the comparison goes by id and not
    // by address.
    EXPECT_TRUE(state.IsUserClan(&c1));
    EXPECT_FALSE(state.IsUserClan(nullptr));
    EXPECT_TRUE(state.IsUserClan(std::string("c1")));
    EXPECT_FALSE(state.IsUserClan(std::string("c2")));
    Clans::ClanUser p1(Json{{"player_id", "p1"}});
    EXPECT_FALSE(state.IsCurrentUser(&p1));
    state.SetUser(std::make_shared<Clans::ClanUser>(Json{{"player_id", "p1"}}));
    EXPECT_TRUE(state.IsCurrentUser(&p1));
    EXPECT_FALSE(state.IsCurrentUser(nullptr));
    // The status was never set here and still has its starting value InClan; with a clan and a
    // user now held, the answer is true.
    EXPECT_TRUE(state.IsUserInClan());
}

}  // namespace
