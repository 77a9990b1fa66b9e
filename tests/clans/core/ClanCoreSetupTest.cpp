/*
 * Runs a ClanCore against scripted server, game and game-server fakes and checks how it loads a
 * save, validates the player, registers him, updates his profile and limits score updates. A test
 * usually scripts the answers first, connects the game, starts an operation and runs frames until
 * its callback has come. Then it compares the paths sent, the recorded game calls and the
 * resulting state. Answers must be scripted before Connect(true), because connecting a registered
 * player starts a validation by itself. The fake's request count grows through a whole test, even
 * over a restart of the core, so later checks use running totals or subtract a count taken before.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/clans/core/ClanCoreTestSupport.h"

namespace {

using namespace std::chrono_literals;
using clanstest::ClanCoreTest;
using clanstest::Outcome;
using fixtures::Answer;
using Json = nlohmann::ordered_json;

// State 0 alone does not put the player in a clan: the member record with a filled clan id is
// needed too, as the cases without a clan below show.
const Json kInClan = {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 1}}}};
// p1 is the player himself, so only p2 and p3 are looked up on the game server. The member scores
// add up to 35, which keeps them apart from the 99 that the score update answers.
const Json kClanView = {{"clan",
                         {{"id", "c1"},
                          {"title", "Deep"},
                          {"clan_members",
                           Json::array({{{"player_id", "p1"}, {"role", 1}, {"score", 10}},
                                        {{"player_id", "p2"}, {"role", 3}, {"score", 20}},
                                        {{"player_id", "p3"}, {"role", 0}, {"score", 5}}})}}}};
// After a validation last_entry is the feed position (5) and unread the unread count (3).
const Json kMainInfo = {{"last_entry", 5}, {"unread", 3}, {"events", {{"e", 1}}}};

class ClanCoreSetup : public ClanCoreTest {
public:
    // Read by Params() while the core is being made. SetUp has already made one when a test body
    // starts, so a change needs TearDown and SetUp to take effect.
    bool noDelays = false;

protected:
    Clans::ClanParams Params() const override {
        return noDelays ? Clans::ClanParams(Json::object()) : ClanCoreTest::Params();
    }
    // Puts the player in a clan without the score update of a validation.
    void InClan() {
        // The player stays unregistered here, since connecting a registered one would start a
        // validation whose requests would spoil the counts of Sent(). User and clan are put into
        // the state by hand instead; role 1 passes the membership check of UpdateScore.
        fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1}});
        Connect(false);
        Clans::State& state = WritableState();
        state.SetUser(std::make_shared<Clans::ClanUser>(Json{{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 1}}));
        state.SetClan(std::make_shared<Clans::Clan>("c1"));
    }
    // Counts all requests since the fake was made, not just the new ones. The frames come first so
    // that a request just started is sent, and one that should have been held back has time to
    // show up.
    size_t Sent() {
        Settle(60ms);
        return fake.RequestCount();
    }
    // Covers the whole chain of a validation: own view, clan view, main info and score update,
    // plus the donations check that goes along with it. Answers a test queues with Enqueue are
    // used before these.
    void ScriptInClan() {
        fake.Respond("clan-user/view", kInClan);
        fake.Respond("clan/view", kClanView);
        fake.Respond("clan-user/main-info", kMainInfo);
        fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 99}});
        fake.Respond("clan-user/check-resource", {{"requests", Json::object()}});
        gameServer.nicks = {{"p2", "Two"}, {"p3", "Three"}};
    }
    // Validates and waits for the outcome and the requests that follow it.
    Outcome RunValidate(size_t requests) {
        // The argument is a running total over the whole test: after 5 earlier requests, 7 means
        // two more. The result of RunUntil is not looked at, so a timeout shows in the caller's
        // checks as an outcome without successes.
        Outcome outcome;
        core->Validate(outcome.Ok(), outcome.Fail());
        RunUntil([&] { return outcome.Count() > 0 && fake.RequestCount() >= requests; });
        Settle();
        return outcome;
    }
};

// This service is separate from the fixture's own. A repeated Init hands back the existing core
// and logs it; Dispose drops the core, so the Init after it makes a new one and the log count
// stays at 1.
TEST_F(ClanCoreSetup, TheServiceHoldsOneInstanceUntilDisposed) {
    Clans::ClansService service;
    engine::LogCapture log;
    ClanCore* first = service.Init(Settings());
    EXPECT_EQ(service.Init(Settings()), first);
    EXPECT_EQ(log.Count("ClanCore: 'ClanCore.Init' called twice."), 1u);
    service.Dispose();
    EXPECT_EQ(service.Instance(), nullptr);
    EXPECT_NE(service.Init(Settings()), nullptr);
    EXPECT_EQ(log.Count("called twice"), 1u);
}

// The first InitState takes the known keys and drops "k". The text and the array are no objects
// and leave that state as it was. The save then has the missing parts filled with their defaults.
// Comparing the dumped text also fixes the order of the keys, which ordered_json keeps as
// inserted.
TEST_F(ClanCoreSetup, ADamagedSavedValueChangesNothingAndTheNextSaveIsWhole) {
    core->InitState({{"rgstrd", true}, {"wrhs", {{"rqst_blck_tm", 5}, {"k", 1}}}});
    core->InitState(Json("text"));
    core->InitState(Json::array({1}));
    const Json saved = core->ToJson();
    EXPECT_EQ(saved.dump(),
              R"({"rgstrd":true,"evntsCr":{"bttlEvnt":{"rwrd_id":"0","rwrd_top_key":"0","lst_top_anltcs_key":"0"}},)"
              R"("wrhs":{"rqst_blck_tm":5,"out_dnts":[],"in_dnts":[]}})");
}

TEST_F(ClanCoreSetup, AnUnregisteredPlayerIsNotValidatedOnConnection) {
    Connect(false);
    // Nothing can be waited for when no request is expected, so frames run for a fixed time. The
    // caches are there even though no validation has run.
    Settle(150ms);
    EXPECT_EQ(fake.RequestCount(), 0u);
    EXPECT_FALSE(State().Initialized());
    EXPECT_TRUE(State().ProfileCache() != nullptr && State().ClanCache() != nullptr);
}

TEST_F(ClanCoreSetup, ARegisteredPlayerIsValidatedOnConnection) {
    ScriptInClan();
    Connect(true);
    // Four requests of the chain and one donations check. The check is filtered out before the
    // order is compared, but the indexes used further down still rely on it coming after the first
    // three requests.
    ASSERT_TRUE(RunUntil([&] { return fake.RequestCount() >= 5; }));
    Settle();
    EXPECT_EQ(PathsBesides(kDonationsCheck), (std::vector<std::string>{"/clan-user/view", "/clan/view",
                                                                       "/clan-user/main-info", "/clan-user/update-score"}));
    EXPECT_EQ(Paths().size(), 5u);  // and the due check of the incoming donations
    const auto requests = fake.Requests();
    // The player's own view, signed with his key.
    EXPECT_EQ(requests[0].Field("player_id"), "p1");
    EXPECT_EQ(requests[0].Field("cur_player_id"), "p1");
    EXPECT_EQ(requests[1].Field("id"), "c1");
    EXPECT_EQ(requests[2].Field("with_top_reward"), "1");
    EXPECT_TRUE(State().Initialized());
    EXPECT_TRUE(State().Validated());
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

TEST_F(ClanCoreSetup, ValidationFillsTheStateThenSendsTheScore) {
    ScriptInClan();
    Connect(false);
    // Registering after the connection starts no validation, so the one below is the only one and
    // its requests can be counted exactly.
    core->InitState({{"rgstrd", true}});
    size_t requestsAtSuccess = 0;
    Outcome outcome;
    // Notes how many chain requests had been sent when success was reported. The expected 3 means
    // the caller hears it after the main info and before the score update goes out.
    core->Validate([&] { ++outcome.successes; requestsAtSuccess = PathsBesides(kDonationsCheck).size(); },
                   outcome.Fail());
    ASSERT_TRUE(RunUntil([&] { return outcome.Count() > 0 && fake.RequestCount() >= 5; }));
    Settle();
    const auto sent = PathsBesides(kDonationsCheck);
    EXPECT_EQ(sent, (std::vector<std::string>{"/clan-user/view", "/clan/view", "/clan-user/main-info",
                                              "/clan-user/update-score"}));
    EXPECT_EQ(requestsAtSuccess, 3u);
    // One call for both other members, with the player's own id left out.
    EXPECT_EQ(gameServer.asked, (std::vector<std::vector<std::string>>{{"p2", "p3"}}));
    for (const auto& request : fake.Requests()) {
        if (request.path != "/clan-user/update-score") continue;
        EXPECT_EQ(request.Field("clan_id"), "c1");
        // The score sent is the game's 1234, written without decimals. The clan's score becomes
        // the 99 of the answer, not the 35 its members add up to.
        EXPECT_EQ(request.Field("score"), "1234");
    }
    EXPECT_TRUE(State().Initialized());
    EXPECT_TRUE(State().Validated());
    ASSERT_TRUE(State().IsUserInClan());
    EXPECT_EQ(State().Clan()->Id(), "c1");
    EXPECT_EQ(State().Clan()->Score(), 99);
    EXPECT_EQ(State().LastFeedItemId(), 5);
    EXPECT_EQ(WritableState().UnreadedMessageCount(), 3);
    EXPECT_EQ(State().ProfileCache()->GetCachedPlayer("p2")->Nickname(), "Two");
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});

    // A lower feed position is taken as it comes.
    fake.Respond("clan-user/main-info", {{"last_entry", 2}, {"unread", 0}});
    // Five requests were made before, so 7 is already reached by the second clan view; the success
    // waited for comes only after the main info.
    EXPECT_EQ(RunValidate(7).successes, 1);
    EXPECT_EQ(State().LastFeedItemId(), 2);
}

TEST_F(ClanCoreSetup, OverlappingValidationsKeepTheNewestAnswer) {
    ScriptInClan();
    Connect(false);
    // The first asks while the player is still in "c1", slowly; the second learns he left.
    fake.Enqueue("clan-user/view", Answer::Envelope(kInClan).Delayed(std::chrono::milliseconds(300)));
    // Queued answers go out in the order of the requests. The wait for the first request before
    // the second Validate therefore makes sure that the slow answer belongs to the older
    // validation.
    fake.Enqueue("clan-user/view", Answer::Envelope({{"state", 2}, {"clan_title", "Deep"}}));
    Outcome first, second;
    core->Validate(first.Ok(), first.Fail());
    RunUntil([&] { return fake.RequestCount() >= 1; });
    core->Validate(second.Ok(), second.Fail());
    RunUntil([&] { return first.Count() > 0 && second.Count() > 0; });
    // Longer than the 300 ms delay, so the older "in clan" answer has arrived by the time the
    // state is checked. Without this wait the test would pass before the late answer could do any
    // harm.
    Settle(std::chrono::milliseconds(600));
    // Both callers hear the outcome once; the state is the newest answer's.
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(first.failures + second.failures, 0);
    EXPECT_FALSE(State().IsUserInClan());
    EXPECT_FALSE(State().Clan());
    EXPECT_EQ(State().UserStatus(), Clans::UserStatus::Left);
}

// Holds back the older validation's answer at one step per case, starts a newer validation
// meanwhile and checks that only the newer one shapes the state. The older caller is not left
// without an answer: he gets the newer outcome.
TEST_F(ClanCoreSetup, AnOlderValidationsLateAnswerAtAnyStepChangesNothing) {
    using std::chrono::milliseconds;
    const Json left = {{"state", 2}, {"clan_title", "Deep"}};
    struct Case {
        const char* name;
        std::function<void()> script;  // the older request's answers first
        const char* startSecondAfter;   // the older validation has sent this
        bool newestInClan;
        size_t mainInfos;  // "/clan-user/main-info" requests of both: a late answer asks nothing further
    };
    // How the main info counts come about: in the first and last case only the newest validation
    // gets that far (1). In the second the older one has asked already and the newest, having
    // left, does not (1). In the third the older clan view arrives too late to lead on to a main
    // info (0).
    const std::vector<Case> cases = {
        {"the older view says he left",
         [&] {
             fake.Enqueue("clan-user/view", Answer::Envelope(left).Delayed(milliseconds(300)));
             fake.Enqueue("clan-user/view", Answer::Envelope(kInClan));
         },
         "/clan-user/view", true, 1},
        {"the older main info comes last",
         [&] {
             fake.Enqueue("clan-user/view", Answer::Envelope(kInClan));
             fake.Enqueue("clan-user/view", Answer::Envelope(left));
             fake.Enqueue("clan-user/main-info", Answer::Envelope(kMainInfo).Delayed(milliseconds(300)));
         },
         "/clan-user/main-info", false, 1},
        {"the older clan view comes last",
         [&] {
             fake.Enqueue("clan-user/view", Answer::Envelope(kInClan));
             fake.Enqueue("clan-user/view", Answer::Envelope(left));
             fake.Enqueue("clan/view", Answer::Envelope(kClanView).Delayed(milliseconds(300)));
         },
         "/clan/view", false, 0},
        {"the older one fails before the newest answers",
         [&] {
             // The refusal comes at about 150 ms, while the newest answer needs 450 ms. The first
             // caller must not hear this failure; he waits and gets the newest success, which is
             // why the failures below add up to 0.
             fake.Enqueue("clan-user/view", Answer::Refusal(5, "late").Delayed(milliseconds(150)));
             fake.Enqueue("clan-user/view", Answer::Envelope(kInClan).Delayed(milliseconds(450)));
         },
         "/clan-user/view", true, 1},
    };
    ScriptInClan();
    Connect(false);
    // Counts over all cases so far, since the fake keeps its requests; the loop subtracts what was
    // there before each case.
    auto sent = [&](const std::string& path) {
        size_t n = 0;
        for (const auto& r : fake.Requests()) n += r.path == path ? 1 : 0;
        return n;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        const size_t before = sent(c.startSecondAfter);
        const size_t mainInfosBefore = sent("/clan-user/main-info");
        Outcome first, second;
        core->Validate(first.Ok(), first.Fail());
        // The second validation may start only once the older one has sent the request whose
        // answer is held back. Started earlier, it could take the older one's queued answer.
        ASSERT_TRUE(RunUntil([&] { return sent(c.startSecondAfter) > before; }));
        core->Validate(second.Ok(), second.Fail());
        RunUntil([&] { return first.Count() > 0 && second.Count() > 0; });
        Settle(milliseconds(600));
        // Each caller hears the newest outcome once.
        EXPECT_EQ(first.successes, 1);
        EXPECT_EQ(second.successes, 1);
        EXPECT_EQ(first.failures + second.failures, 0);
        EXPECT_EQ(State().IsUserInClan(), c.newestInClan);
        EXPECT_EQ(State().UserStatus(), c.newestInClan ? Clans::UserStatus::InClan : Clans::UserStatus::Left);
        EXPECT_EQ(sent("/clan-user/main-info") - mainInfosBefore, c.mainInfos);
    }
}

TEST_F(ClanCoreSetup, WithoutAClanTheStateHasNoClanAndKeepsTheFeedPosition) {
    struct Case {
        const char* name;
        Json answer;
    };
    const std::vector<Case> cases = {
        {"left", {{"state", 2}, {"clan_title", "Old"}}},
        {"in a clan without a member record", {{"state", 0}}},
        {"in a clan with an empty clan id", {{"state", 0}, {"clan_user", {{"player_id", "p1"}, {"clan_id", ""}}}}},
    };
    Connect(false);
    Clans::State& state = WritableState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, with values that differ from the defaults, so that clearing and
        // keeping can be told apart: the clan and the 6 unread messages must go, the feed position
        // 41 must stay.
        state.SetLastFeedItemId(41);
        state.SetUnreadedMessageCount(6);
        state.SetClan(std::make_shared<Clans::Clan>("old"));
        fake.Respond("clan-user/view", c.answer);
        const size_t before = fake.RequestCount();
        Outcome outcome;
        core->Validate(outcome.Ok(), outcome.Fail());
        ASSERT_TRUE(RunUntil([&] { return outcome.Count() > 0; }));
        Settle();
        EXPECT_EQ(outcome.successes, 1);
        // No clan: no score update either (the battle event asks for its own data).
        std::vector<std::string> sent = Paths();
        // Cuts off the requests of the earlier cases. What remains after the filter must be the
        // one view: without a clan neither clan view nor main info is asked for.
        sent.erase(sent.begin(), sent.begin() + static_cast<long>(before));
        std::erase_if(sent, [](const std::string& path) {
            return path.starts_with("/clan-user/battle") || path == kDonationsCheck;
        });
        EXPECT_EQ(sent, std::vector<std::string>{"/clan-user/view"});
        EXPECT_EQ(State().Clan(), nullptr);
        EXPECT_EQ(state.UnreadedMessageCount(), 0);
        EXPECT_EQ(State().LastFeedItemId(), 41);
        EXPECT_TRUE(State().Validated());
    }
}

// Refuses the chain at each of its three steps in turn. With failing = 2 the main info is refused:
// the code is 7 + 2 = 9 and 2 + 1 = 3 requests were sent, so nothing follows a refusal, not even
// the donations check.
TEST_F(ClanCoreSetup, AFailedStepPassesItsCodeOnAndLeavesTheStateAlone) {
    const std::vector<std::string> steps = {"clan-user/view", "clan/view", "clan-user/main-info"};
    for (size_t failing = 0; failing < steps.size(); ++failing) {
        SCOPED_TRACE(steps[failing]);
        // A new core gives each round an empty state. The fake is a fixture member and stays, so
        // ScriptInClan has to run again to replace the refusal left by the round before, and the
        // new core has to be connected again.
        ClanCoreTest::TearDown();
        ClanCoreTest::SetUp();
        ScriptInClan();
        fake.Always(steps[failing], Answer::Refusal(7 + static_cast<int64_t>(failing), "refused"));
        Connect(false);
        const size_t before = fake.RequestCount();  // the fake outlives the restart
        Outcome outcome;
        core->Validate(outcome.Ok(), outcome.Fail());
        ASSERT_TRUE(RunUntil([&] { return outcome.Count() > 0; }));
        Settle();
        EXPECT_EQ(outcome.failures, 1);
        EXPECT_EQ(outcome.code, 7 + static_cast<int64_t>(failing));
        EXPECT_EQ(outcome.message, "refused");
        EXPECT_EQ(fake.RequestCount() - before, failing + 1);
        EXPECT_FALSE(State().Initialized());
        EXPECT_FALSE(State().Validated());
        EXPECT_EQ(State().Clan(), nullptr);
        EXPECT_EQ(State().User(), nullptr);
    }
}

TEST_F(ClanCoreSetup, AFailedProfileLoadIsLoggedAndTheChainGoesOn) {
    ScriptInClan();
    // Only the lookup of the other members' profiles fails. That is logged but does not fail the
    // validation: the chain still sends its four requests and the player ends up in the clan.
    gameServer.fails = std::make_pair(int64_t{503}, std::string("down"));
    Connect(false);
    engine::LogCapture log;
    const Outcome outcome = RunValidate(5);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(log.Count("ValidateClanUsers: 503; down"), 1u);
    EXPECT_EQ(PathsBesides(kDonationsCheck).size(), 4u);
    EXPECT_TRUE(State().IsUserInClan());
}

TEST_F(ClanCoreSetup, AnInitialisedStateAnswersAtOnceUnlessForced) {
    fake.Respond("clan-user/view", {{"state", 3}});
    fake.Respond("clan-user/check-resource", {{"requests", Json::object()}});
    Connect(false);
    ASSERT_EQ(RunValidate(2).successes, 1);  // the view and the due donations check
    Outcome outcome;
    core->FullStateInitialize(false, outcome.Ok(), outcome.Fail());
    // Checked before any frame has run, so the success must have come within the call itself.
    EXPECT_EQ(outcome.successes, 1);
    Settle();
    EXPECT_EQ(fake.RequestCount(), 2u);
    core->FullStateInitialize(true, outcome.Ok(), outcome.Fail());
    // The same Outcome is used again and already holds one success, hence the wait for more than
    // one.
    ASSERT_TRUE(RunUntil([&] { return outcome.Count() > 1; }));
    Settle();
    EXPECT_EQ(PathsBesides(kDonationsCheck).size(), 2u);
    EXPECT_EQ(fake.RequestCount(), 3u);  // the check is not due again yet
}

TEST_F(ClanCoreSetup, RegistrationGoesThroughTheGameAndValidates) {
    // Without a game, and once registered: -1 at once.
    Outcome early;
    // The game is not connected yet, so the call fails within itself and no frames are needed.
    core->RegisterPlayer("Digger", nullptr, "de", early.Ok(), early.Fail());
    EXPECT_EQ(early.failures, 1);
    EXPECT_EQ(early.code, -1);

    // The validation that follows a registration is refused on purpose. The registration still
    // counts as a success: the refusal is only logged, and the state is registered but not
    // initialised.
    fake.Always("clan-user/view", Answer::Refusal(5, "no net"));
    Connect(false);
    engine::LogCapture log;
    Outcome outcome;
    core->RegisterPlayer("Digger", nullptr, "de", outcome.Ok(), outcome.Fail());
    ASSERT_TRUE(RunUntil([&] { return outcome.Count() > 0; }));
    Settle();
    ASSERT_EQ(game.calls.size(), 1u);
    // A null icon is sent as the predefined icon 0; the test of the refusal below shows an icon 4
    // sent with id 4.
    EXPECT_EQ(game.calls[0].icon, R"({"t":0,"id":0})");
    EXPECT_EQ(game.calls[0].nickname, "Digger");
    EXPECT_EQ(game.calls[0].country, "de");
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(outcome.failures, 0);
    EXPECT_EQ(log.Count("RegisterPlayer: 5; no net"), 1u);
    EXPECT_TRUE(State().Registered());
    EXPECT_FALSE(State().Initialized());
    EXPECT_EQ(core->ToJson()["rgstrd"], true);

    Outcome again;
    core->RegisterPlayer("Digger", std::make_shared<Clans::PredefinedIcon>(4), "de", again.Ok(), again.Fail());
    EXPECT_EQ(again.code, -1);
    // Still the one call from before: a registered player is turned away without asking the game.
    EXPECT_EQ(game.calls.size(), 1u);
}

TEST_F(ClanCoreSetup, TheGamesRefusalToRegisterPassesOn) {
    // The core itself also reports -1 when it turns a registration down. The recorded game call
    // checked below is what shows that this refusal came from the game.
    game.registerFails = std::make_pair(int64_t{-1}, std::string());
    Connect(false);
    Outcome outcome;
    core->RegisterPlayer("Digger", std::make_shared<Clans::PredefinedIcon>(4), "de", outcome.Ok(), outcome.Fail());
    EXPECT_EQ(outcome.failures, 1);
    EXPECT_EQ(game.calls.at(0).icon, R"({"t":0,"id":4})");
    EXPECT_FALSE(State().Registered());
}

// Follows the three steps of a paid profile update: prepare the cost, update the record, spend. A
// refusal at either of the first two ends the operation with its code and spends nothing.
TEST_F(ClanCoreSetup, AProfileUpdateSpendsItsCostOnlyAfterTheGameAccepted) {
    Outcome unregistered;
    Connect(false);
    core->UpdatePlayerRequest("New", nullptr, "fr", unregistered.Ok(), unregistered.Fail());
    EXPECT_EQ(unregistered.code, -1);
    EXPECT_TRUE(game.calls.empty());

    core->InitState({{"rgstrd", true}});
    game.prepareFails = std::make_pair(int64_t{42}, std::string("not enough"));
    Outcome refused;
    core->UpdatePlayerRequest("New", nullptr, "fr", refused.Ok(), refused.Fail());
    EXPECT_EQ(refused.code, 42);
    EXPECT_EQ(refused.message, "not enough");
    EXPECT_EQ(game.What(), std::vector<std::string>{"prepare"});

    game.prepareFails.reset();
    // Cleared so that the indexes 0 to 2 below mean the three steps of this request alone.
    game.calls.clear();
    int spendsAtSuccess = -1;
    Outcome done;
    core->UpdatePlayerRequest("New", nullptr, "fr", [&] {
        ++done.successes;
        // Takes the number of game calls at the moment of success. With 3 the spending is already
        // recorded when the caller hears of it.
        spendsAtSuccess = static_cast<int>(game.calls.size());
    }, done.Fail());
    EXPECT_EQ(done.successes, 1);
    EXPECT_EQ(game.What(), (std::vector<std::string>{"prepare", "update", "spend"}));
    EXPECT_EQ(spendsAtSuccess, 3);
    // The cost is updatePlayerCost from the fixture's Params(), the same for preparing and
    // spending.
    EXPECT_EQ(game.calls[0].amount, 200);
    EXPECT_EQ(game.calls[1].icon, R"({"t":0,"id":0})");
    EXPECT_EQ(game.calls[2].amount, 200);
    EXPECT_EQ(game.calls[2].place, 1);

    game.updateFails = std::make_pair(int64_t{9}, std::string("server"));
    game.calls.clear();
    Outcome failed;
    core->UpdatePlayerRequest("New", nullptr, "fr", failed.Ok(), failed.Fail());
    EXPECT_EQ(failed.code, 9);
    EXPECT_EQ(game.What(), (std::vector<std::string>{"prepare", "update"}));
}

// ---- the score gate

TEST_F(ClanCoreSetup, DelaysGateTheUpdatesByImportance) {
    using I = ClanCore::UpdateImportance;
    InClan();
    core->UpdateScore(I::Important);  // the first after start always passes
    EXPECT_EQ(Sent(), 1u);
    now += 59;
    core->UpdateScore(I::Important);
    EXPECT_EQ(Sent(), 1u);
    now += 1;
    core->UpdateScore(I::Important);
    EXPECT_EQ(Sent(), 2u);
    now += 299;
    core->UpdateScore(I::Default);
    EXPECT_EQ(Sent(), 2u);
    core->UpdateScore(I::Force);
    EXPECT_EQ(Sent(), 3u);
    now -= 1;  // the clock went back
    core->UpdateScore(I::Force);
    EXPECT_EQ(Sent(), 3u);
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

// An attempt without a clan, or with a role that is no membership, fails with -1 but still stores
// the time. The next Important update is therefore held at 59 and passes at 60, though no request
// was ever sent before.
TEST_F(ClanCoreSetup, AFailedPreconditionStampsTheTime) {
    using I = ClanCore::UpdateImportance;
    Connect(false);
    Outcome outcome;
    core->UpdateScore(outcome.Ok(), outcome.Fail());
    EXPECT_EQ(outcome.code, -1);
    Clans::State& state = WritableState();
    EXPECT_EQ(state.LastUpdateTime(), now);
    state.SetUser(std::make_shared<Clans::ClanUser>(Json{{"player_id", "p1"}, {"clan_id", "c1"}, {"role", 0}}));
    state.SetClan(std::make_shared<Clans::Clan>("c1"));
    Outcome pending;
    core->UpdateScore(pending.Ok(), pending.Fail());  // a join request is not a member
    EXPECT_EQ(pending.code, -1);
    // Changes the user object the state already holds, so the same player becomes a member without
    // a new SetUser.
    state.User()->Role = Clans::ClanRole::Member;
    fake.Respond("clan-user/update-score", {{"score_updated", true}, {"clan_score", 1}});
    now += 59;
    core->UpdateScore(I::Important);
    EXPECT_EQ(Sent(), 0u);
    now += 1;
    core->UpdateScore(I::Important);
    EXPECT_EQ(Sent(), 1u);
}

TEST_F(ClanCoreSetup, WithoutConfiguredDelaysEveryUpdateGoes) {
    noDelays = true;
    // The restart makes a core that reads the flag set above. The clock does not move between the
    // two updates, so both can go only if no delay applies.
    ClanCoreTest::TearDown();
    ClanCoreTest::SetUp();
    InClan();
    core->UpdateScore(ClanCore::UpdateImportance::Important);
    core->UpdateScore(ClanCore::UpdateImportance::Default);
    EXPECT_EQ(Sent(), 2u);
}

TEST_F(ClanCoreSetup, WithoutScreensOpeningOnlyLogsAndNeverShows) {
    int shows = 0;
    const uint64_t token = core->AddOnClansShowStateChanged([&](bool) { ++shows; });
    engine::LogCapture log;
    core->Show(ScreenRoot{true, "clans", {}});
    core->ShowFragment(ScreenRoot{true, "clans", {}}, FragmentKind::ClanTop);
    core->ShowFragment(ScreenRoot{true, "clans", {}}, "key", Json::object(), true);
    EXPECT_EQ(log.Count("ClanCore: the clans screens are not in this build."), 3u);
    EXPECT_EQ(shows, 0);
    // The listener refers to the local counter and the core lives on until TearDown, so it has to
    // be taken off before the test body ends.
    core->RemoveOnClansShowStateChanged(token);
}

}  // namespace
