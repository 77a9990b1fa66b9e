/*
 * Drives the clan core's operations against a scripted server, game and analytics, and checks what
 * reaches them. A test puts the player in a known clan state with Place, scripts the server's
 * answer, runs an operation with an Outcome that counts callbacks, then compares roles, state,
 * request paths, game calls and analytics events. Table-driven tests share one core across their
 * cases, so request counts, event lists and scripted failures carry over unless the loop clears
 * them or takes a difference. Answers must be scripted before the operation runs, and an Outcome
 * must outlive its callbacks.
 */
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tests/clans/core/ClanCoreTestSupport.h"

namespace {

using namespace std::chrono_literals;
using clanstest::ClanCoreTest;
using clanstest::Outcome;
using fixtures::Answer;
using Clans::ClanRole;
using Clans::UserStatus;
using Json = nlohmann::ordered_json;

// Place overwrites the role of the first entry, so p1 must stay at index 0. The case names below
// read role 0 as a join request, 1 as a member, 2 as a moderator and 3 as the administrator; p2 is
// therefore a member and p3 a request.
const Json kMembers = Json::array({{{"player_id", "p1"}, {"role", 1}, {"score", 10}},
                                   {{"player_id", "p2"}, {"role", 1}, {"score", 20}},
                                   {{"player_id", "p3"}, {"role", 0}, {"score", 5}}});

// The referral client: takes rewards with a scripted count, or fails.
class ScriptedReferals : public IReferalsModule {
public:
    // Copied into the answer of TakeReward; 0 plays a server that accepted the call but granted
    // nothing.
    int rewardCount = 0;
    double inviteReward = 50;
    // Error code and message. When set, TakeReward fails with them and rewardCount is not used.
    std::optional<std::pair<int64_t, std::string>> fails;
    std::vector<std::string> taken;  // "player/installation"

    void SetAnalytics(IAnalyticsAdapter*) override {}
    bool HasConnectionLink() const override { return false; }
    const std::optional<std::string>& ConnectionLink() const override { return link_; }
    double InviteReward() const override { return inviteReward; }
    // A negative count gives 0 instead of a negative reward. With the default reward, 2
    // invitations give 50 * 2 = 100, the amount the reward test expects.
    double CalculateReward(int count) const override { return std::max(0.0, inviteReward * count); }
    void LoadLink(const std::optional<std::string>&, Block<std::string>, FailBlock onFail) override {
        DelegateUtils::SafeInvoke(onFail, -1, "unused");
    }
    void LoadRewardInformation(const std::optional<std::string>&, Block<std::shared_ptr<RewardInformation>>,
                               FailBlock onFail) override {
        DelegateUtils::SafeInvoke(onFail, -1, "unused");
    }
    void TakeReward(const std::optional<std::string>& playerId, const std::optional<std::string>& installationId,
                    Block<std::shared_ptr<RewardTakeAnswer>> onSuccess, FailBlock onFail) override {
        // Recorded before the failure check, so a refused attempt is listed too. A missing id
        // leaves its side of the slash empty.
        taken.push_back(playerId.value_or("") + "/" + installationId.value_or(""));
        if (fails) return DelegateUtils::SafeInvoke(onFail, fails->first, fails->second);
        auto answer = std::make_shared<RewardTakeAnswer>();
        answer->rewardCount = rewardCount;
        // Runs before TakeReward returns, which lets the reward test check its outcome without
        // waiting.
        onSuccess(answer);
    }

private:
    std::optional<std::string> link_;
};

// Adds a placed clan, a role snapshot and scripted follow-up answers to the shared core fixture.
// The helpers write the state directly, so a case starts from the wanted role without any request
// having been sent.
class ClanCoreOps : public ClanCoreTest {
protected:
    // The two costs differ so that the amount spent tells which operation charged it: 300 for
    // founding a clan, 40 for updating one.
    Clans::ClanParams Params() const override {
        Clans::ClanParams parameters = ClanCoreTest::Params();
        parameters.createClanCost = 300;
        parameters.updateClanCost = 40;
        return parameters;
    }
    // The score answer is scripted here because several operations send a score update as a side
    // effect, and their tests should not each have to prepare for it.
    void SetUp() override {
        ClanCoreTest::SetUp();
        fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1}});
        Connect(false);
    }
    // The player in clan c1 with the given role; no role: out of any clan.
    void Place(std::optional<int> role) {
        Clans::State& state = WritableState();
        // Starts as true so that a test can see an operation withdraw it, as a refused leave or a
        // stale feed does.
        state.SetValidated(true);
        // The status, the user and the clan are cleared together. Leaving one of them set would
        // give a half-joined player, which the precondition test builds on purpose through its own
        // hook.
        if (!role) {
            state.SetUserStatus(UserStatus::NoClan);
            state.SetUser(nullptr);
            state.SetClan(nullptr);
            return;
        }
        Json members = kMembers;
        // Changes p1 alone. Place(3), for example, makes Roles return {3, 1, 0}.
        members[0]["role"] = *role;
        state.SetUserStatus(UserStatus::InClan);
        auto clan = std::make_shared<Clans::Clan>(Json{{"id", "c1"}, {"title", "Deep"}, {"clan_members", members}});
        // The user is looked up in the clan that is about to be set, so the state's user and the
        // member list start from the same data.
        state.SetUser(clan->GetUser("p1"));
        state.SetClan(clan);
    }
    // Takes the roles in the fixed order p1, p2, p3, with -9 for a player who is not in the clan.
    // A kicked p2 gives {3, -9, 0}, and without a clan the result is {-9, -9, -9}, so snapshots
    // can be compared in both situations.
    std::vector<int> Roles() const {
        std::vector<int> roles;
        for (const char* id : {"p1", "p2", "p3"}) {
            auto user = State().Clan() ? State().Clan()->GetUser(id) : nullptr;
            roles.push_back(user ? static_cast<int>(user->Role) : -9);
        }
        return roles;
    }
    // Waits for the outcome and any requests it started.
    void Wait(const Outcome& outcome) {
        RunUntil([&] { return outcome.Count() > 0; });
        Settle();
    }
    // Scripts the two requests that follow a successful creation or join: the player's own
    // membership, then the feed totals. The id and role must suit the clan being entered;
    // last_entry 4 is what the joining test later finds as the last feed item.
    void ScriptFullInfo(const std::string& clanId, int role) {
        fake.Respond("clan-user/view",
                     {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", clanId}, {"role", role}}}});
        fake.Respond("clan-user/main-info", {{"last_entry", 4}, {"unread", 2}});
    }
};

using Op = std::function<void(ClanCore&, Outcome&)>;

// This and the factories below return a callable, so a table can hold operations and run them
// later on the current core. The Outcome is taken by reference and must still exist when a late
// answer arrives.
Op Create() {
    return [](ClanCore& c, Outcome& o) {
        Clans::ClanEdit edit(nullptr);
        edit.adminId = "p1";
        edit.Title = "Made";
        c.CreateClanRequest(edit, o.Ok(), o.Fail());
    };
}
Op Update() {
    return [](ClanCore& c, Outcome& o) {
        Clans::ClanEdit edit(nullptr);
        edit.adminId = "p1";
        edit.Title = "New";
        c.UpdateClanRequest(edit, o.Ok(), o.Fail());
    };
}
Op Delete() {
    return [](ClanCore& c, Outcome& o) { c.DeleteClan(o.Ok(), o.Fail()); };
}
// With false the core gets a null clan, for the precondition test. With true it gets a clan built
// from the bare id c9, which differs from the placed c1.
Op Join(bool withClan = true) {
    return [withClan](ClanCore& c, Outcome& o) {
        c.JoinClan(withClan ? std::make_shared<Clans::Clan>("c9") : nullptr, o.Ok(), o.Fail());
    };
}
Op Leave() {
    return [](ClanCore& c, Outcome& o) { c.LeaveClan(o.Ok(), o.Fail()); };
}
Op Pushes() {
    return [](ClanCore& c, Outcome& o) { c.SwitchPushes(true, o.Ok(), o.Fail()); };
}
// The id is captured by value because the callable outlives this call. The default p2 is a plain
// member; p3 turns a promotion into accepting a request, and p7 is in no placed clan.
Op Promote(std::string id = "p2") {
    return [id](ClanCore& c, Outcome& o) { c.PromotePlayer(id, o.Ok(), o.Fail()); };
}
Op Demote() {
    return [](ClanCore& c, Outcome& o) { c.DemotePlayer("p2", o.Ok(), o.Fail()); };
}
Op Kick() {
    return [](ClanCore& c, Outcome& o) { c.KickFromClan("p2", o.Ok(), o.Fail()); };
}
// The success callback receives a list, so the count is raised by hand here instead of through
// Ok(). Timeline and Message do the same for their own answer types.
Op Incoming() {
    return [](ClanCore& c, Outcome& o) {
        c.GetIncomingPlayers([&o](Networking::ClanUsers) { ++o.successes; }, o.Fail());
    };
}
Op Timeline(int page = 1) {
    return [page](ClanCore& c, Outcome& o) {
        c.GetTimeline(page, [&o](Networking::FeedItems) { ++o.successes; }, o.Fail());
    };
}
Op Message(std::string text = "hi") {
    return [text](ClanCore& c, Outcome& o) {
        c.SendMessage(text, [&o](NetworkSuccessAnswer) { ++o.successes; }, o.Fail());
    };
}

// The role or argument of each case breaks one rule of its operation. The core must refuse with
// code -1 and an empty message, leave the roles as they were and contact neither the server nor
// the game.
TEST_F(ClanCoreOps, AFailedPreconditionFailsAtOnceAndSendsNothing) {
    struct Case {
        const char* name;
        std::optional<int> role;
        Op op;
        std::function<void(Clans::State&)> then;  // a change to the placed state, when set
    };
    // The roles mark the borders of the permissions: a moderator (2) may not delete, a member (1)
    // may not manage others, and a join request (0) may neither read the feed nor join a second
    // clan.
    const std::vector<Case> cases = {
        {"create in a clan", 1, Create()},
        // Each half of "in a clan" refuses on its own.
        {"create in a clan not loaded yet", 1, Create(), [](Clans::State& s) { s.SetClan(nullptr); }},
        {"create with a clan still held", 1, Create(), [](Clans::State& s) { s.SetUserStatus(UserStatus::Kicked); }},
        {"update as a member", 1, Update()},
        {"update out of a clan", std::nullopt, Update()},
        {"delete as a moderator", 2, Delete()},
        {"join without a clan", std::nullopt, Join(false)},
        {"join while in a clan", 0, Join()},
        {"leave out of a clan", std::nullopt, Leave()},
        {"pushes out of a clan", std::nullopt, Pushes()},
        {"promote as a member", 1, Promote()},
        {"demote as a member", 1, Demote()},
        {"kick as a member", 1, Kick()},
        {"incoming players as a member", 1, Incoming()},
        {"timeline as a join request", 0, Timeline()},
        {"timeline out of a clan", std::nullopt, Timeline()},
        {"message out of a clan", std::nullopt, Message()},
        {"empty message", 1, Message("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the state for each case, which also undoes what the previous case's hook
        // changed.
        Place(c.role);
        if (c.then) c.then(WritableState());
        // Taken after the hook, since a hook that drops the clan turns the whole snapshot into -9.
        const auto roles = Roles();
        Outcome outcome;
        c.op(*core, outcome);
        // Checked without waiting: the failure has to arrive before the call returns.
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.successes, 0);
        EXPECT_EQ(outcome.code, -1);
        EXPECT_EQ(outcome.message, "");
        EXPECT_EQ(Roles(), roles);
    }
    // Gives a wrongly sent request time to arrive; without the pause the zero below could pass too
    // early. The count covers the cases together.
    Settle(120ms);
    EXPECT_EQ(fake.RequestCount(), 0u);
    EXPECT_TRUE(game.calls.empty());
}

// Here the request itself succeeds but its flag says false. The core must turn that into one
// failure with code -1, send no second request and apply no part of the change.
TEST_F(ClanCoreOps, AFalseFlagFailsAndChangesNoMember) {
    struct Case {
        const char* path;
        const char* key;
        // A negative role places the player out of any clan, as joining requires.
        int role;
        Op op;
    };
    const std::vector<Case> cases = {
        {"clan-user/join-clan", "successful", -1, Join()},
        {"clan-user/leave-clan", "successful", 1, Leave()},
        {"clan/delete", "successful", 3, Delete()},
        {"clan-user/promote-user", "successful", 3, Promote()},
        {"clan-user/demote-user", "successful", 3, Demote()},
        {"clan-user/kick-user", "successful", 3, Kick()},
        {"clan-user/accept-pushes", "sent_successful", 1, Pushes()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Place(c.role < 0 ? std::nullopt : std::optional<int>(c.role));
        fake.Respond(c.path, {{c.key, false}});
        const auto roles = Roles();
        // The counter runs on through the loop, so the case is judged by the difference, which
        // must be exactly 1.
        const size_t before = fake.RequestCount();
        Outcome outcome;
        c.op(*core, outcome);
        Wait(outcome);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.code, -1);
        EXPECT_EQ(fake.RequestCount() - before, 1u);
        EXPECT_EQ(Roles(), roles);
        EXPECT_EQ(State().IsUserInClan(), c.role >= 0);
        // The join case has no user to look at. In the other cases the push setting must still be
        // off, which matters most for the refused accept-pushes.
        if (State().User()) {
            EXPECT_FALSE(State().User()->PushesEnabled);
        }
        // Only a refused leave sends the landing panel back to validation.
        EXPECT_EQ(State().Validated(), std::string(c.path) != "clan-user/leave-clan");
    }
    EXPECT_TRUE(analytics.events.empty());
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

// The server's code and text must reach the caller unchanged. Code 9 also withdraws validation,
// but just for the feed operations: a timeline request or a message with 9 does so, while a
// timeline with 8 or a join with 9 does not.
TEST_F(ClanCoreOps, ServerCodesPassOnAndCode9MarksTheFeedStale) {
    struct Case {
        const char* path;
        int64_t code;
        std::optional<int> role;
        Op op;
        bool stale;
    };
    const std::vector<Case> cases = {
        {"clan/get-timeline", 9, 1, Timeline(), true},
        {"clan/get-timeline", 8, 1, Timeline(), false},
        {"clan-user/send-message", 9, 1, Message(), true},
        {"clan-user/join-clan", 9, std::nullopt, Join(), false},
        {"clan-user/join-clan", 10, std::nullopt, Join(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.code));
        Place(c.role);
        fake.Always(c.path, Answer::Refusal(c.code, "stale"));
        Outcome outcome;
        c.op(*core, outcome);
        Wait(outcome);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.code, c.code);
        EXPECT_EQ(outcome.message, "stale");
        // Place set the flag to true, so a false value here can come only from the operation just
        // run.
        EXPECT_EQ(State().Validated(), !c.stale);
    }
}

// Follows a founding from the game's preparation through the server's answer and the membership
// lookup to the final state. The new administrator must be in place before success is reported.
TEST_F(ClanCoreOps, CreatingAClanSpendsAfterTheServerAgreesAndJoinsIt) {
    Place(std::nullopt);
    fake.Respond("clan/create", {{"id", "c5"}, {"title", "Made"}});
    ScriptFullInfo("c5", 3);
    // Filled inside the success callback. A check after Wait could not tell whether the member was
    // there at that moment or came later.
    bool memberAtSuccess = false;
    Outcome outcome;
    core->CreateClanRequest(
        [] {
            Clans::ClanEdit edit(nullptr);
            edit.adminId = "p1";
            edit.Title = "Made";
            return edit;
        }(),
        [&] {
            ++outcome.successes;
            memberAtSuccess = State().Clan() && State().Clan()->GetUser("p1") != nullptr;
        },
        outcome.Fail());
    Wait(outcome);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(memberAtSuccess);
    // The score update finds no clan yet: it sends nothing.
    EXPECT_EQ(PathsBesides(kDonationsCheck),
              (std::vector<std::string>{"/clan/create", "/clan-user/view", "/clan-user/main-info"}));
    // Asserted, not just expected, because the next lines index the second call.
    ASSERT_EQ(game.What(), (std::vector<std::string>{"prepare", "spend"})) << outcome.code << " " << outcome.message;
    // The createClanCost from Params. The place is 2 here and 3 for an update, so the game can
    // tell the two purchases apart.
    EXPECT_EQ(game.calls[1].amount, 300);
    EXPECT_EQ(game.calls[1].place, 2);
    ASSERT_FALSE(analytics.events.empty());
    EXPECT_EQ(analytics.events[0], "doza_clans_clan_created");
    // Compared as text, so the order of the keys counts as well as their values.
    EXPECT_EQ(analytics.data[0].dump(), R"({"clan_id":"c5","clan_name":"Made"})");
    ASSERT_TRUE(State().IsUserInClan());
    EXPECT_EQ(State().Clan()->Id(), "c5");
    EXPECT_EQ(State().User()->Role, ClanRole::Administrator);
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

// Refusal can come from two sides. With the game's code 4 the server is not asked; with the
// server's code 6 the preparation has already run, yet no spend may follow.
TEST_F(ClanCoreOps, ARefusedCreationSpendsNothing) {
    struct Case {
        const char* name;
        bool gameRefuses;
    };
    for (const Case& c : {Case{"the game refuses", true}, Case{"the server refuses", false}}) {
        SCOPED_TRACE(c.name);
        Place(std::nullopt);
        game.calls.clear();
        // The scripted failure stays set between cases, so the second one has to reset it or the
        // game would refuse again before the server is reached.
        if (c.gameRefuses) game.prepareFails = std::make_pair(int64_t{4}, std::string("poor"));
        else game.prepareFails.reset();
        fake.Always("clan/create", Answer::Refusal(6, "taken"));
        Outcome outcome;
        Create()(*core, outcome);
        Wait(outcome);
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.code, c.gameRefuses ? 4 : 6);
        EXPECT_EQ(game.What(), std::vector<std::string>{"prepare"});
        EXPECT_FALSE(State().Clan());
    }
    // The single request belongs to the second case; the first stopped at the game.
    EXPECT_EQ(fake.RequestCount(), 1u);
    EXPECT_TRUE(analytics.events.empty());
}

// A title made of nothing visible is refused for creating and for updating alike, before the game
// is even asked to prepare a payment.
TEST_F(ClanCoreOps, AClanWithoutAVisibleNameIsRefusedAndChargesNothing) {
    struct Case {
        const char* name;
        std::optional<int> role;
        bool create;
        std::string title;
    };
    // The roles would permit the operation: creating starts outside a clan and updating as
    // administrator. The title is therefore the one reason left for refusing.
    const std::vector<Case> cases = {
        {"create, empty", std::nullopt, true, ""},
        {"create, spaces", std::nullopt, true, "     "},
        {"create, tabs and wide spaces", std::nullopt, true, "\t\xE3\x80\x80\xC2\xA0\n"},
        {"create, zero-width", std::nullopt, true, "\xE2\x80\x8B\xE2\x80\x8B\xE2\x80\x8B"},
        {"update, empty", 3, false, ""},
        {"update, spaces", 3, false, "   "},
    };
    // Outlive the loop: a request sent against the expectation answers into a live outcome.
    std::deque<Outcome> outcomes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.role);
        game.calls.clear();
        Clans::ClanEdit edit(nullptr);
        edit.adminId = "p1";
        edit.Title = c.title;
        // A deque keeps references to its elements valid while it grows at the end. A vector could
        // move the earlier outcomes and leave their callbacks with dangling references.
        Outcome& outcome = outcomes.emplace_back();
        if (c.create) core->CreateClanRequest(edit, outcome.Ok(), outcome.Fail());
        else core->UpdateClanRequest(edit, outcome.Ok(), outcome.Fail());
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.code, -1);
        EXPECT_EQ(outcome.message, "Incorrect input data");
        EXPECT_TRUE(game.calls.empty());
    }
    Settle(120ms);
    EXPECT_EQ(fake.RequestCount(), 0u);
    EXPECT_TRUE(analytics.events.empty());
}

// The last update time is put 500 ahead of the clock, so an update that waits for its interval
// would hold back. After a creation or an update the time must still be stamped with the present
// clock, even though that moves it backwards.
TEST_F(ClanCoreOps, AfterACreationOrUpdateTheScoreGoesAlsoWhenTheClockWentBack) {
    // A score update in the future of the clock: a gated update would wait.
    Place(2);
    fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1}});
    // With the clock at T, the forced update stamps T + 500. Turning the clock back to T then
    // leaves the stamp in the future, which the assertion below confirms before the real check
    // starts.
    now += 500;
    core->UpdateScore(ClanCore::UpdateImportance::Force);
    RunUntil([&] { return !Paths().empty(); });  // in order at the server
    now -= 500;
    ASSERT_EQ(WritableState().LastUpdateTime(), now + 500);
    fake.Respond("clan/update", {{"successful", true}, {"updated_clan", {{"title", "New"}}}});
    Outcome updated;
    Update()(*core, updated);
    Wait(updated);
    ASSERT_EQ(updated.successes, 1);
    // The three paths are the forced score, the clan update and the score that follows it. The
    // last one is the proof that the future stamp did not hold it back.
    RunUntil([&] { return Paths().size() >= 3; });
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/clan-user/update-score", "/clan/update", "/clan-user/update-score"}));
    EXPECT_EQ(WritableState().LastUpdateTime(), now);

    // Founding stamps the time too, though the state does not hold the new clan yet.
    Place(std::nullopt);
    // Without a clan the core sends no score, so the future stamp is written directly instead of
    // through a forced update.
    now += 500;
    WritableState().SetLastUpdateTime(now);
    now -= 500;
    fake.Respond("clan/create", {{"id", "c5"}, {"title", "Made"}});
    ScriptFullInfo("c5", 3);
    Outcome created;
    Create()(*core, created);
    Wait(created);
    ASSERT_EQ(created.successes, 1) << created.code << " " << created.message;
    EXPECT_EQ(WritableState().LastUpdateTime(), now);
}

// Run as a moderator, the lowest role for which these tests let an update pass; a member is
// refused in the precondition test.
TEST_F(ClanCoreOps, UpdatingAClanSpendsItsCostThenReports) {
    Place(2);
    fake.Respond("clan/update", {{"successful", true}, {"updated_clan", {{"title", "New"}}}});
    Outcome outcome;
    Update()(*core, outcome);
    Wait(outcome);
    EXPECT_EQ(outcome.successes, 1);
    ASSERT_EQ(game.What(), (std::vector<std::string>{"prepare", "spend"})) << outcome.code << " " << outcome.message;
    EXPECT_EQ(game.calls[1].amount, 40);
    EXPECT_EQ(game.calls[1].place, 3);
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"doza_clans_clan_updated"}));
    // The answer holds just a title and the edit sets no clan id, so c1 has to come from the clan
    // the player is in.
    EXPECT_EQ(analytics.data[0].dump(), R"({"clan_id":"c1","clan_name":"New"})");
    // The score goes at once, ungated.
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/clan/update", "/clan-user/update-score"}));
}

// The role decides how the clan ends, not the request used. An administrator who leaves goes
// through leave-clan like the others, but ends with the status, event and kicker id of a deletion.
TEST_F(ClanCoreOps, LeavingOrDeletingEndsTheClanByRole) {
    struct Case {
        const char* name;
        int role;
        Op op;
        const char* path;
        UserStatus status;
        const char* event;
        const char* kicker;
    };
    const std::vector<Case> cases = {
        {"member leaves", 1, Leave(), "clan-user/leave-clan", UserStatus::Left, "doza_clans_leave_clan", ""},
        {"moderator leaves", 2, Leave(), "clan-user/leave-clan", UserStatus::Left, "doza_clans_leave_clan", ""},
        {"administrator leaves", 3, Leave(), "clan-user/leave-clan", UserStatus::ClanDisbanded,
         "doza_clans_disband_clan", "p1"},
        {"administrator deletes", 3, Delete(), "clan/delete", UserStatus::ClanDisbanded, "doza_clans_disband_clan",
         "p1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(c.role);
        // Cleared because the administrator cases leave p1 behind, and the next case could then
        // pass on an old value.
        WritableState().SetKickerId("");
        analytics.events.clear();
        analytics.data.clear();
        fake.Respond(c.path, {{"successful", true}});
        int clanChanges = 0;
        // Added after Place, so the clan being put in place is not counted and the count covers
        // the operation alone.
        const uint64_t token = WritableState().OnClanChanged.Add([&](std::shared_ptr<Clans::Clan>) { ++clanChanges; });
        Outcome outcome;
        c.op(*core, outcome);
        Wait(outcome);
        // The handler refers to this pass's local counter and has to go before the counter does,
        // or the next case would call into a dead variable.
        WritableState().OnClanChanged.Remove(token);
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(State().UserStatus(), c.status);
        EXPECT_EQ(State().KickerId(), c.kicker);
        EXPECT_FALSE(State().Clan());
        EXPECT_FALSE(State().User());
        EXPECT_EQ(clanChanges, 1);
        EXPECT_EQ(analytics.events, std::vector<std::string>{c.event});
        EXPECT_EQ(analytics.data[0].dump(), R"({"clan_id":"c1","clan_name":"Deep"})");
        // The title outlives the clan object: the state still answers with Deep although Clan() is
        // already null.
        if (c.status == UserStatus::ClanDisbanded) {
            EXPECT_EQ(State().ClanTitle(), "Deep");
        }
    }
}

// A successful answer carries no new roles, so the core works them out on the clan it holds. It
// then announces the change once per operation, even when the target is not in that clan.
TEST_F(ClanCoreOps, MemberChangesApplyToTheCurrentClanThenAnnounce) {
    struct Case {
        const char* name;
        const char* path;
        Op op;
        std::vector<int> roles;
    };
    // From {3, 1, 0}, promoting p2 raises 1 to 2, accepting p3 raises 0 to 1, demoting p2 lowers 1
    // to 0 and a kick removes the entry. The unknown p7 changes no role but still counts as a
    // success.
    const std::vector<Case> cases = {
        {"promote", "clan-user/promote-user", Promote(), {3, 2, 0}},
        {"accept a request", "clan-user/promote-user", Promote("p3"), {3, 1, 1}},
        {"demote", "clan-user/demote-user", Demote(), {3, 1, 0}},
        {"kick", "clan-user/kick-user", Kick(), {3, -9, 0}},
        {"promote someone elsewhere", "clan-user/promote-user", Promote("p7"), {3, 1, 0}},
    };
    int announcements = 0;
    // Registered once for the whole loop, so the total after case i must be i + 1.
    core->SharedState()->AddOnUserPerformImportantAction([&] { ++announcements; });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        Place(3);
        fake.Respond(c.path, {{"successful", true}});
        Outcome outcome;
        c.op(*core, outcome);
        Wait(outcome);
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(Roles(), c.roles);
        EXPECT_EQ(announcements, static_cast<int>(i) + 1);
        const auto request = fake.Last();
        EXPECT_EQ(request.Field("admin_id"), "p1");
    }
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

// Runs both operations in a row on one core, so the leave acts on the state the join really built
// and not on one written by Place.
TEST_F(ClanCoreOps, JoiningThenLeavingAClan) {
    Place(std::nullopt);
    fake.Respond("clan-user/join-clan", {{"successful", true}});
    ScriptFullInfo("c9", 1);
    // Starts without a member list. Finding p1 in it at success shows that the core added the
    // player to this very object.
    auto clan = std::make_shared<Clans::Clan>(Json{{"id", "c9"}, {"title", "Far"}});
    bool memberAtSuccess = false;
    Outcome joined;
    core->JoinClan(
        clan,
        [&] {
            ++joined.successes;
            memberAtSuccess = clan->GetUser("p1") != nullptr;
        },
        joined.Fail());
    Wait(joined);
    EXPECT_EQ(joined.successes, 1);
    EXPECT_TRUE(memberAtSuccess);
    EXPECT_EQ(PathsBesides(kDonationsCheck),
              (std::vector<std::string>{"/clan-user/join-clan", "/clan-user/view", "/clan-user/main-info"}));
    const auto join = fake.Requests()[0];
    EXPECT_EQ(join.Field("player_id"), "p1");
    EXPECT_EQ(join.Field("clan_id"), "c9");
    EXPECT_EQ(join.Field("score"), "1234");
    EXPECT_EQ(analytics.events, std::vector<std::string>{"doza_clans_join_clan"});
    ASSERT_TRUE(State().IsUserInClan());
    // Compares pointers: the state must hold the caller's clan, not a copy of it.
    EXPECT_EQ(State().Clan(), clan);
    // Comes from last_entry in ScriptFullInfo.
    EXPECT_EQ(State().LastFeedItemId(), 4);

    fake.Respond("clan-user/leave-clan", {{"successful", true}});
    Outcome left;
    core->LeaveClan(left.Ok(), left.Fail());
    Wait(left);
    EXPECT_EQ(left.successes, 1);
    EXPECT_EQ(fake.Last().Field("clan_id"), "c9");
    EXPECT_EQ(State().UserStatus(), UserStatus::Left);
    EXPECT_FALSE(State().IsUserInClan());
    EXPECT_EQ(analytics.events, (std::vector<std::string>{"doza_clans_join_clan", "doza_clans_leave_clan"}));
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

// The counterpart of the refused case above: with a true flag the user's setting turns on, while
// the false flag leaves it off.
TEST_F(ClanCoreOps, PushesFollowTheAnswer) {
    Place(1);
    fake.Respond("clan-user/accept-pushes", {{"sent_successful", true}});
    Outcome outcome;
    Pushes()(*core, outcome);
    Wait(outcome);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_TRUE(State().User()->PushesEnabled);
}

// The mark moves to the highest id received and does not go back, on whichever page the item
// arrives. Unread messages are cleared by pages 0 and 1 alone, even when the page is empty.
TEST_F(ClanCoreOps, TheFeedMovesItsMarkAndClearsUnreadOnTheFirstPage) {
    struct Case {
        const char* name;
        int page;
        Json timeline;
        int64_t mark;
        int64_t unread;
    };
    // Starting from mark 6 and 5 unread: id 2 leaves the mark at 6, ids 9 and 7 move it to 9, and
    // id 12 on the second page moves it to 12 while the 5 unread stay.
    const std::vector<Case> cases = {
        {"empty first page", 1, Json::array(), 6, 0},
        {"first page below the mark", 1, Json::array({{{"id", 2}, {"type", 311}}}), 6, 0},
        {"page 0 with newer items", 0, Json::array({{{"id", 9}, {"type", 311}}, {{"id", 7}, {"type", 312}}}), 9, 0},
        {"second page", 2, Json::array({{{"id", 12}, {"type", 311}}}), 12, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Place(1);
        WritableState().SetLastFeedItemId(6);
        WritableState().SetUnreadedMessageCount(5);
        fake.Respond("clan/get-timeline", {{"timeline", c.timeline}});
        // No case delivers 99 items, so a callback that did not run shows up in the size check.
        size_t items = 99;
        Outcome outcome;
        core->GetTimeline(
            c.page, [&](Networking::FeedItems list) { ++outcome.successes; items = list.size(); }, outcome.Fail());
        Wait(outcome);
        EXPECT_EQ(outcome.successes, 1);
        EXPECT_EQ(items, c.timeline.size());
        EXPECT_EQ(State().LastFeedItemId(), c.mark);
        EXPECT_EQ(WritableState().UnreadedMessageCount(), c.unread);
        EXPECT_EQ(fake.Last().Field("page"), std::to_string(c.page));
    }
}

// The flag is handed to the caller, but a false one is still a success callback and still raises
// the message counter. This differs from the member operations, where a false flag is a failure.
TEST_F(ClanCoreOps, EachSentMessageCountsOnceWhateverItsFlag) {
    Place(1);
    fake.Enqueue("clan-user/send-message", Answer::Envelope({{"sent_successful", true}}));
    fake.Enqueue("clan-user/send-message", Answer::Envelope({{"sent_successful", false}}));
    std::vector<bool> flags;
    // The wait inside the loop keeps the two answers in order and lets the callback finish while
    // its Outcome exists.
    for (int i = 0; i < 2; ++i) {
        Outcome outcome;
        core->SendMessage(
            "hello", [&](NetworkSuccessAnswer answer) { ++outcome.successes; flags.push_back(answer.success); },
            outcome.Fail());
        Wait(outcome);
    }
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    EXPECT_EQ(analytics.events,
              (std::vector<std::string>{"counter Сообщений в клане", "counter Сообщений в клане"}));
}

// Currency is added only when the answer reports a positive number of rewards; a missing client
// and an empty reward fail with their own messages.
TEST_F(ClanCoreOps, TheInviteRewardAddsHardCurrencyOnlyForARewardedAnswer) {
    ScriptedReferals scripted;
    struct Case {
        const char* name;
        bool present;
        int count;
        int successes;
        std::string message;
        std::vector<std::string> game;
    };
    const std::vector<Case> cases = {
        {"no referrals", false, 2, 0, "Referals not available", {}},
        {"two rewards", true, 2, 1, "", {"add"}},
        {"no reward", true, 0, 0, "No reward granted", {}},
    };
    RewardedItem item(Json{{"installation_id", "inst-4"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A null client stands for a game without referrals. The count is scripted in that case
        // too, so its failure cannot come from a zero reward.
        referals = c.present ? &scripted : nullptr;
        scripted.rewardCount = c.count;
        game.calls.clear();
        Outcome outcome;
        core->TakeInviteReward(item, [&](std::shared_ptr<RewardTakeAnswer>) { ++outcome.successes; }, outcome.Fail());
        EXPECT_EQ(outcome.Count(), 1);
        EXPECT_EQ(outcome.successes, c.successes);
        // An empty message in the table marks the successful case, which has no error to compare.
        if (!c.message.empty()) {
            EXPECT_EQ(outcome.code, -1);
            EXPECT_EQ(outcome.message, c.message);
        }
        EXPECT_EQ(game.What(), c.game);
        if (!game.calls.empty()) {
            // Two rewards at 50 each.
            EXPECT_EQ(game.calls[0].amount, 100);
        }
    }
    // Two entries for three cases: without a client nothing is taken, while the zero reward is
    // found out only after the client was asked.
    EXPECT_EQ(scripted.taken, (std::vector<std::string>{"p1/inst-4", "p1/inst-4"}));
}

TEST_F(ClanCoreOps, RankingsSearchAndResourceCommandsCarryTheirFields) {
    Place(std::nullopt);
    fake.Respond("clan/search-recommend", {{"clans", Json::array()}});
    Outcome recommended;
    core->GetRecommendedClans([&](Networking::TopResponsePtr) { ++recommended.successes; }, recommended.Fail());
    Wait(recommended);
    EXPECT_EQ(recommended.successes, 1);
    EXPECT_EQ(fake.Last().Field("country"), "de");
    // An empty country is not sent as it is; the request carries unk in its place.
    game.country = "";
    Outcome unknown;
    core->GetRecommendedClans([&](Networking::TopResponsePtr) { ++unknown.successes; }, unknown.Fail());
    Wait(unknown);
    EXPECT_EQ(fake.Last().Field("country"), "unk");

    const size_t before = fake.RequestCount();
    std::vector<bool> grabbed;
    // An empty list is answered at once with a false result, so the check needs no wait and no
    // request goes out.
    core->GrabIncomingDonations({}, [&](NetworkSuccessAnswer answer) { grabbed.push_back(answer.success); });
    EXPECT_EQ(grabbed, std::vector<bool>{false});
    fake.Always("clan-user/grab-resources", Answer::Refusal(3, "gone"));
    // This call has no failure callback, so the server's refusal must come back as a false result
    // through the same one. The difference of 1 below belongs to this call.
    core->GrabIncomingDonations({"d1"}, [&](NetworkSuccessAnswer answer) { grabbed.push_back(answer.success); });
    RunUntil([&] { return grabbed.size() == 2; });
    EXPECT_EQ(grabbed, (std::vector<bool>{false, false}));
    EXPECT_EQ(fake.RequestCount() - before, 1u);
}

}  // namespace
