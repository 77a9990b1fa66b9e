#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "clans/core/networking/ConnectionBehaviour.h"
#include "clans/core/networking/ServerConnection.h"
#include "clans/core/resourceshare/Warehouse.h"
#include "platform/engine/Log.h"
#include "game/core/start/GameManager.h"
#include "tests/game/doubles/OfflinePlayersManager.h"
#include "tests/clans/core/ClanCoreTestSupport.h"

namespace {

using namespace std::chrono_literals;
using clanstest::ClanCoreTest;
using clanstest::Outcome;
using fixtures::Answer;
using Json = nlohmann::ordered_json;

// The pair (1, 7) names one resource: the type and the id are needed together, and stocks are
// keyed by both.
constexpr int kWood = 1;
constexpr int64_t kOak = 7;

// Times are in seconds and kept unequal, so that a test hitting one limit does not hit another:
// 300 between checks, 3600 between requests, 7200 for a stored gift, 86400 for the record of a
// donation made.
Json WarehouseParams() {
    return {{"block_request_interval", 3600},         {"resource_request_common_multiplier", 0.6},
            {"resource_request_reward_cps_multiplier", 2}, {"resource_donation_max_count", 3},
            {"max_donate_info_life_time", 86400},     {"income_donation_old_time", 600},
            {"income_donation_forget_time", 7200},    {"invalidate_interval", 300}};
}

// The donation ids a grab request carried.
std::vector<std::string> GrabbedIds(const fixtures::RecordedRequest& request) {
    // A grab sends its ids as separate form fields whose keys start with "donations[". The ids
    // come back in the order of the fields, and other fields of the request are skipped.
    std::vector<std::string> ids;
    for (const auto& [key, value] : request.formFields)
        if (key.rfind("donations[", 0) == 0) ids.push_back(value);
    return ids;
}

class ClanWarehouse : public ClanCoreTest {
protected:
    Clans::ClanParams Params() const override {
        // Sections other than the warehouse are absent here, and absent parameters read as zero or
        // empty.
        Clans::ClanParams parameters(Json{{"warehouse", WarehouseParams()}});
        return parameters;
    }
    void SetUp() override {
        // The save provider is put in place before the base set-up, and the core is first used
        // after it. The later lines depend on this order.
        saveProvider = &saves;
        ClanCoreTest::SetUp();
        // The snapshot is taken while a save is being made, so a test can prove that the donations
        // were already in the state by then, not added afterwards.
        saves.snapshot = [this] { return core->ToJson()["wrhs"]; };
        // The game must be filled before it is connected, because the warehouse keeps the list
        // from its first connection. Stone is listed without a stock on purpose, to tell known
        // resources from available ones.
        rich.resources = {{kWood, kOak, "oak", "RES_OAK"}, {2, 1, "stone", "RES_STONE"}, {3, 9, "gem", "RES_GEM"}};
        rich.stocks = {{{kWood, kOak}, 500}, {{3, 9}, 5}};
        rich.coinsPerSecond = 10;
        core->ConnectWithGame(&rich, &analytics);
        warehouse().OnValidate.Add([this] { ++validated; });
        warehouse().OnIncomingDonationsEmpty.Add([this] { ++emptied; });
        warehouse().OnResourceRequested.Add([this] { ++requested; });
    }
    // Dereferences the core's warehouse, so it is usable only after SetUp.
    Clans::Warehouse& warehouse() const { return *core->Warehouse(); }
    const Clans::IWarehouseState& state() const { return warehouse().State(); }

    // "count" donations over two open requests, ids d0.. in order.
    static Json CheckAnswer(int count) {
        // The first request takes count / 2 donations and the second takes the rest, with ids
        // running on across both. For 91 that is d0 to d44 (45) and d45 to d90 (46), so a grab
        // batch of 90 has to span two requests.
        Json requests = Json::object();
        for (int r = 0; r < 2; ++r) {
            Json donations = Json::array();
            for (int i = r == 0 ? 0 : count / 2; i < (r == 0 ? count / 2 : count); ++i)
                donations.push_back({{"donation_id", "d" + std::to_string(i)}, {"player_id", "p2"}, {"value", 5},
                                     {"resource_type", kWood}, {"resource_id", kOak}, {"grab_time", 0}});
            requests["r" + std::to_string(r)] = {{"request_id", "r" + std::to_string(r)}, {"donations", donations}};
        }
        return {{"requests", requests}};
    }
    // Returns once either callback has fired. Answers still under way at that point need a
    // Settle() before a test can claim that nothing more happened.
    void Validate(Outcome& outcome) {
        warehouse().ValidateWithServer(outcome.Ok(), outcome.Fail());
        RunUntil([&] { return outcome.Count() > 0; });
    }
    // Paths are recorded with a leading slash, which is added here. The list covers the whole test
    // and keeps the recorded order, so a test with several rounds must remember how many there
    // were before.
    std::vector<fixtures::RecordedRequest> Sent(const std::string& path) const {
        std::vector<fixtures::RecordedRequest> result;
        for (const auto& r : fake.Requests())
            if (r.path == "/" + path) result.push_back(r);
        return result;
    }
    // A feed entry in which p2 asks for "value" units of oak. The value is the whole amount
    // wanted; what one donation gives is worked out from it by the warehouse.
    static Clans::FeedItem Request(const std::string& requestId, double value) {
        return Clans::FeedItem(Json{{"id", 1}, {"player_id", "p2"}, {"type", 305},
                                    {"info", {{"request_id", requestId}, {"resource_type", kWood},
                                              {"resource_id", kOak}, {"value", value}}}});
    }
    // Sends one donation and waits for its result. The reward arrives through a callback of its
    // own, so "reward" keeps its old value when none is paid, which lets a test tell "not paid"
    // from "paid zero".
    void Donate(const Clans::FeedItem* item, Outcome& outcome, double* reward = nullptr) {
        warehouse().SendResource(
            item, [&](std::shared_ptr<Clans::ResourceTransition>) { ++outcome.successes; }, outcome.Fail(),
            [reward](double value) {
                if (reward != nullptr) *reward = value;
            });
        RunUntil([&] { return outcome.Count() > 0; });
    }

    // The game side: its stocks go down with donations given and up with gifts handed over, and
    // "soft" collects the rewards.
    clanstest::ResourceGameAdapter rich;
    clanstest::RecordingSaveProvider saves;
    // Event counts since the start of the test, unless a test resets them between rounds.
    int validated = 0;
    int emptied = 0;
    int requested = 0;
};

// Being known and being available are separate: the list leaves out what has no stock, while the
// lookup by type and id still finds it.
TEST_F(ClanWarehouse, TheGameConnectionListsTheAvailableResourcesAndAFreshStateSavesEmpty) {
    const auto available = warehouse().GenerateAvailableResourcesList();
    ASSERT_EQ(available.size(), 2u);  // the stone has no stock
    EXPECT_EQ(available[0].icon, "oak");
    EXPECT_EQ(available[1].icon, "gem");
    ASSERT_NE(warehouse().GetResourceWithTypeById(2, 1), nullptr);
    EXPECT_EQ(warehouse().GetResourceWithTypeById(2, 1)->nameKey, "RES_STONE");
    // Id 9 exists, but under type 3. A lookup by id alone would wrongly return the gem here.
    EXPECT_EQ(warehouse().GetResourceWithTypeById(2, 9), nullptr);
    EXPECT_EQ(warehouse().GetRequestingAmountOfResources(available[0]), 100);
    // A second connection keeps the first list.
    clanstest::ResourceGameAdapter other;
    core->ConnectWithGame(&other, &analytics);
    EXPECT_NE(warehouse().GetResourceWithTypeById(kWood, kOak), nullptr);
    // Compared as text, so the order of the keys and the presence of both empty arrays are part of
    // the expectation, not just the values.
    EXPECT_EQ(core->ToJson()["wrhs"].dump(), R"({"rqst_blck_tm":0,"out_dnts":[],"in_dnts":[]})");
    EXPECT_EQ(State().Warehouse(), core->Warehouse());
}

// Walks one request through its refusals on the device, its acceptance, the cooldown and two kinds
// of refusal by the server.
TEST_F(ClanWarehouse, RequestsAreRefusedLocallyThenBlockedForTheInterval) {
    const GameResource oak = rich.resources[0];
    Outcome none, negative;
    // Both refusals arrive inside the call itself, which is why nothing is waited for before they
    // are checked. The request count of 1 further down confirms that neither was sent.
    warehouse().RequestResource(nullptr, 10, none.Ok(), none.Fail());
    warehouse().RequestResource(&oak, -1, negative.Ok(), negative.Fail());
    EXPECT_EQ(std::make_pair(none.failures, none.code), std::make_pair(1, int64_t{-1}));
    EXPECT_EQ(std::make_pair(negative.failures, negative.code), std::make_pair(1, int64_t{-1}));

    fake.Respond("clan-user/request-resource", {{"requested", true}});
    // The cooldown is measured from the moment of the request. The clock stands still until the
    // test moves it, so t + 3600 can be compared exactly.
    const int64_t t = now;
    Outcome accepted;
    warehouse().RequestResource(&oak, 100, accepted.Ok(), accepted.Fail());
    RunUntil([&] { return accepted.Count() > 0; });
    ASSERT_EQ(accepted.successes, 1);
    ASSERT_EQ(fake.RequestCount(), 1u);
    EXPECT_EQ(fake.Last().Field("resource_type"), "1");
    EXPECT_EQ(fake.Last().Field("resource_id"), "7");
    EXPECT_EQ(state().RequestBlockingTime(), t + 3600);
    EXPECT_EQ(requested, 1);
    // A single event: the two requests refused above left no trace in the analytics.
    EXPECT_EQ(analytics.events, std::vector<std::string>{"counter Запросы ресурсов"});
    // The end of the cooldown is inclusive: with t + 3600 stored, t + 3599 is still blocked and t
    // + 3600 is free.
    EXPECT_FALSE(warehouse().IsRequestAvailableByTime(t + 3599));
    EXPECT_TRUE(warehouse().IsRequestAvailableByTime(t + 3600));

    now = t + 3599;
    Outcome blocked;
    warehouse().RequestResource(&oak, 100, blocked.Ok(), blocked.Fail());
    EXPECT_EQ(std::make_pair(blocked.failures, blocked.code), std::make_pair(1, int64_t{-1}));
    EXPECT_EQ(fake.RequestCount(), 1u);

    // A false answer and a server failure leave the cooldown where it was.
    now = t + 3600;
    fake.Respond("clan-user/request-resource", {{"requested", false}});
    Outcome refused;
    warehouse().RequestResource(&oak, 100, refused.Ok(), refused.Fail());
    RunUntil([&] { return refused.Count() > 0; });
    // An answer of "false" is turned into the local code -1, whereas a server error, as with 7 and
    // "busy" below, passes its own code and message to the caller.
    EXPECT_EQ(std::make_pair(refused.failures, refused.code), std::make_pair(1, int64_t{-1}));
    fake.Always("clan-user/request-resource", Answer::Refusal(7, "busy"));
    Outcome failed;
    warehouse().RequestResource(&oak, 100, failed.Ok(), failed.Fail());
    RunUntil([&] { return failed.Count() > 0; });
    EXPECT_EQ(std::make_pair(failed.code, failed.message), std::make_pair(int64_t{7}, std::string("busy")));
    EXPECT_EQ(state().RequestBlockingTime(), t + 3600);
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

// One donation is a fifth of the amount asked for, the same as 100 x 0.6 / 3 = 20 with this
// fixture's multiplier and limit. For 4 the result would be 0.8, which is raised to 1. Without a
// request there is nothing to give and the amount is 0.
TEST_F(ClanWarehouse, DonationAmountsNeverGoBelowOne) {
    const auto hundred = Request("q", 100);
    const auto four = Request("q", 4);
    EXPECT_EQ(warehouse().CalculateGiveDonationAmount(&hundred.info), 20);
    EXPECT_EQ(warehouse().CalculateGiveDonationAmount(&four.info), 1);
    EXPECT_EQ(warehouse().CalculateGiveDonationAmount(nullptr), 0);
}

// Three donations reach the limit of 3. Each one gives 20 oak and earns 20 coins, so the stock
// goes from 500 to 440 and the coins from 0 to 60.
TEST_F(ClanWarehouse, DonationsPayTheDonorAndStopAtTheLimit) {
    fake.Respond("clan-user/give-resource", {{"resource_collected", 40}, {"part", 1}});
    const auto item = Request("q1", 100);
    double reward = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(warehouse().CanDonate("q1"));
        Outcome done;
        Donate(&item, done, &reward);
        EXPECT_EQ(done.successes, 1);
    }
    EXPECT_FALSE(warehouse().CanDonate("q1"));
    EXPECT_EQ(fake.RequestCount(), 3u);
    // The value sent is the share for one donation, not the 100 of the request.
    EXPECT_EQ(fake.Last().Field("value"), "20");
    EXPECT_EQ(fake.Last().Field("request_id"), "q1");
    EXPECT_EQ(reward, 20);  // 10 coins per second x 2
    EXPECT_EQ(rich.soft, 60);
    EXPECT_EQ(rich.stocks.at({kWood, kOak}), 440);
    EXPECT_EQ(warehouse().GetOutcomingDonation("q1").Count, 3);
    // The record holds the time of the donation, which later decides when the record itself
    // expires.
    EXPECT_EQ(warehouse().GetOutcomingDonation("q1").RequestTime, now);

    // The fourth is refused on the device; a donation beyond the stock fails with -2; neither is sent.
    Outcome limit, poor;
    // A new Outcome per attempt keeps the codes apart. The limit is reached for q1 alone, so q2
    // fails for a different reason: its share of 1000 exceeds the 440 left in stock.
    Donate(&item, limit);
    const auto big = Request("q2", 5000);  // 1000 a donation
    Donate(&big, poor);
    EXPECT_EQ(limit.code, -1);
    EXPECT_EQ(poor.code, static_cast<int64_t>(Clans::GiveResourceRequestError::notEnoughResource));
    Outcome nothing;
    Donate(nullptr, nothing);
    EXPECT_EQ(nothing.code, -1);
    EXPECT_EQ(fake.RequestCount(), 3u);
    // Still three entries, so the refused attempts took nothing from the game.
    EXPECT_EQ(rich.spent.size(), 3u);
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

// After 9, 12 or 13 the player can no longer donate to that request, while a failure of -1 leaves
// it open for another try.
TEST_F(ClanWarehouse, ServerRefusalsCloseTheRequestAndDeviceFailuresDoNot) {
    struct Case {
        int64_t code;
        // Whether CanDonate must be false after this code.
        bool closed;
    };
    for (const Case c : {Case{9, true}, Case{12, true}, Case{13, true}, Case{-1, false}}) {
        SCOPED_TRACE(c.code);
        // Each code gets its own request id; otherwise a request closed by one case would decide
        // the result of the next.
        const std::string id = "q" + std::to_string(c.code);
        fake.Always("clan-user/give-resource", Answer::Refusal(c.code, "no"));
        const auto item = Request(id, 100);
        Outcome failed;
        Donate(&item, failed);
        EXPECT_EQ(std::make_pair(failed.code, failed.message), std::make_pair(c.code, std::string("no")));
        EXPECT_EQ(warehouse().CanDonate(id), !c.closed);
    }
    // A request without an id never leaves the device (-1) and changes no record.
    const auto noId = Request("", 100);
    Outcome local;
    Donate(&noId, local);
    EXPECT_EQ(local.code, -1);
    // No record may appear under the empty id, or later requests without an id would share its
    // count.
    EXPECT_EQ(warehouse().GetOutcomingDonation("").Count, 0);
    EXPECT_TRUE(rich.spent.empty());
    EXPECT_EQ(rich.soft, 0);
}

// Covers the last step of a donation: the server agrees, but the game will not part with the
// resource. The donor then gets a failure and no coins, and the stock stays at 500.
TEST_F(ClanWarehouse, AGiftTheGameDoesNotSpendPaysNoReward) {
    fake.Respond("clan-user/give-resource", {{"resource_collected", 40}, {"part", 1}});
    engine::LogCapture log;
    rich.refusesSpending = true;
    const auto item = Request("q1", 100);
    Outcome refused;
    // Starts at -1, a value no reward has here, so finding it unchanged proves that the reward
    // callback was not called.
    double reward = -1;
    Donate(&item, refused, &reward);
    EXPECT_EQ(refused.successes, 0);
    EXPECT_EQ(refused.code, static_cast<int64_t>(Clans::GiveResourceRequestError::notEnoughResource));
    EXPECT_EQ(reward, -1);
    EXPECT_EQ(rich.soft, 0);
    EXPECT_EQ(rich.stocks.at({kWood, kOak}), 500);
    EXPECT_TRUE(log.Contains("SendResource: q1; the game did not spend 20"));
}

TEST_F(ClanWarehouse, ATimeOutLeavesTheRequestOpen) {
    auto* server = engine::GameObject::Find(Networking::ServerConnection::kObjectName);
    ASSERT_NE(server, nullptr);
    // The answer takes 1500 ms against a limit of 300 ms, so the donation ends by running out of
    // time, well before the server replies.
    server->GetComponent<Networking::ConnectionBehaviour>()->SetTimeout(300ms);
    fake.Always("clan-user/give-resource", Answer::Envelope({{"resource_collected", 40}}).Delayed(1500ms));
    const auto item = Request("q1", 100);
    Outcome late;
    Donate(&item, late);
    EXPECT_EQ(late.code, 0);
    EXPECT_TRUE(warehouse().CanDonate("q1"));
    // With no answer, the donation is not counted towards the limit and nothing is spent, so the
    // player can try again.
    EXPECT_EQ(warehouse().GetOutcomingDonation("q1").Count, 0);
    EXPECT_TRUE(rich.spent.empty());
}

// Bad values are stopped at two points: when the server lists donations, and again when stored
// ones are handed to the game, since a save may hold what a check would have refused.
TEST_F(ClanWarehouse, DonationsWithANegativeOrEndlessValueAreNotTaken) {
    engine::LogCapture log;
    // A number too large for a double: the answer is refused as a whole, nothing is taken.
    Json answer = CheckAnswer(4);
    // With four donations, r1 starts at d2. 777 is a marker that occurs nowhere else in the text:
    // 1e400 is beyond what a double can hold, so it cannot be put into the Json and has to replace
    // the marker after the dump.
    answer["requests"]["r1"]["donations"][0]["value"] = 777;
    std::string body = Json{{"error_code", 0}, {"response", answer}}.dump();
    body.replace(body.find("777"), 3, "1e400");
    fake.Enqueue("clan-user/check-resource", Answer::Text(200, body, "application/json"));
    fake.Respond("clan-user/grab-resources", {{"grabbed", true}});
    Outcome endless;
    Validate(endless);
    EXPECT_EQ(endless.successes, 0);
    EXPECT_TRUE(Sent("clan-user/grab-resources").empty());
    EXPECT_EQ(state().IncomingDonations().Count(), 0);

    // A negative one is left out, the others are taken.
    answer["requests"]["r1"]["donations"][0]["value"] = 5;
    answer["requests"]["r0"]["donations"][1]["value"] = -30;
    fake.Respond("clan-user/check-resource", answer);
    Outcome outcome;
    Validate(outcome);
    EXPECT_EQ(outcome.successes, 1);
    const auto grabs = Sent("clan-user/grab-resources");
    ASSERT_EQ(grabs.size(), 1u);
    EXPECT_EQ(GrabbedIds(grabs[0]), (std::vector<std::string>{"d0", "d2", "d3"}));
    EXPECT_TRUE(log.Contains("Validate: donation d1 refused, its value is -30"));
    ASSERT_EQ(state().IncomingDonations().Count(), 3);
    const double stock = rich.stocks.at({kWood, kOak});
    warehouse().SendAllIncomingDonationsToGame();
    // Three donations of 5 make 15; the -30 neither arrives nor reduces the sum.
    EXPECT_EQ(rich.stocks.at({kWood, kOak}), stock + 15);

    // A damaged save's negative donation is dropped, the good one still goes to the game.
    Json saved = core->ToJson()["wrhs"];
    ASSERT_TRUE(saved.contains("in_dnts"));
    saved["in_dnts"] = Json::array();
    // The bad entry comes first, so the hand-over has to carry on past it to reach the good one.
    for (const double value : {-8.0, 6.0})
        saved["in_dnts"].push_back({{"donation_id", value < 0 ? "bad" : "good"}, {"player_id", "p2"}, {"value", value},
                                    {"resource_type", kWood}, {"resource_id", kOak}, {"grab_time", now}});
    WritableState().FromJson({{"wrhs", saved}});
    // Loading keeps both entries; the bad one is dropped at the hand-over. The stock therefore
    // ends at 15 + 6 = 21 above its start.
    ASSERT_EQ(state().IncomingDonations().Count(), 2);
    warehouse().SendAllIncomingDonationsToGame();
    EXPECT_EQ(state().IncomingDonations().Count(), 0);
    EXPECT_EQ(rich.stocks.at({kWood, kOak}), stock + 21);
    EXPECT_TRUE(log.Contains("SendAllIncomingDonationsToGame: donation bad dropped, its value is -8"));
}

TEST_F(ClanWarehouse, ValidationGrabsInBatchesOfNinetyAndSavesAtOnce) {
    // 90 just fills one batch, and 91 is the smallest count that needs a second one.
    for (int count : {90, 91}) {
        SCOPED_TRACE(count);
        // Requests of the earlier round are still recorded, so this round's grabs start at this
        // index.
        const size_t before = Sent("clan-user/grab-resources").size();
        fake.Respond("clan-user/check-resource", CheckAnswer(count));
        fake.Respond("clan-user/grab-resources", {{"grabbed", true}});
        Outcome outcome;
        Validate(outcome);
        EXPECT_EQ(outcome.successes, 1);
        const auto grabs = Sent("clan-user/grab-resources");
        std::vector<size_t> sizes;
        for (size_t i = before; i < grabs.size(); ++i) sizes.push_back(GrabbedIds(grabs[i]).size());
        // The batches are sorted by size because their order of sending is not part of the rule.
        std::sort(sizes.begin(), sizes.end());
        EXPECT_EQ(sizes, count == 90 ? std::vector<size_t>{90} : (std::vector<size_t>{1, 90}));
        now += 301;
    }
    // 90 + 91 = 181. The second round repeats the ids d0 to d89, which shows that stored donations
    // are not merged by id.
    ASSERT_EQ(state().IncomingDonations().Count(), 181);
    EXPECT_EQ(state().IncomingDonations()[0]->id, "d0");
    // The check sent a grab time of 0; the stored one is the device's clock at the time of the
    // grab, here that of the first round.
    EXPECT_EQ(state().IncomingDonations()[0]->grabTime, 1000000);
    EXPECT_EQ(validated, 2);
    // One save per batch, each already holding its donations, with the cloud copy allowed.
    ASSERT_EQ(saves.calls.size(), 3u);
    EXPECT_EQ(saves.calls[0].snapshot["in_dnts"].size(), 90u);
    EXPECT_EQ(saves.calls[2].snapshot["in_dnts"].size(), 181u);
    EXPECT_FALSE(saves.calls[0].externalState.has_value());
    EXPECT_TRUE(saves.calls[0].enableSaveToExternal);
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

// With 91 donations there is a batch of 90 and a batch of 1. Each is stored or left according to
// its own answer, while the caller gets one result for both: success if both were grabbed,
// otherwise -1, whichever answer arrives first.
TEST_F(ClanWarehouse, EachGrabBatchKeepsExactlyWhatItWasHandedOver) {
    struct Case {
        const char* name;
        bool bigGrabbed, smallGrabbed;
        bool bigFirst;  // which answer arrives first
        // Donations expected in the state afterwards: 91, 90 or 1, depending on which batches were
        // granted.
        int stored;
        bool success;
    };
    const std::vector<Case> cases = {
        {"both true, big first", true, true, true, 91, true},
        {"both true, small first", true, true, false, 91, true},
        {"big true first, small false", true, false, true, 90, false},
        {"small false first, big true", true, false, false, 90, false},
        {"big false first, small true", false, true, true, 1, false},
        {"small true first, big false", false, true, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WritableState().FromJson({{"wrhs", Json::object()}});  // empty again
        // The saves and the event count are cleared too, so the numbers below belong to this case
        // alone.
        saves.calls.clear();
        validated = 0;
        fake.Respond("clan-user/check-resource", CheckAnswer(91));
        fake.Handle("clan-user/grab-resources", [c](const fixtures::RecordedRequest& request) {
            // The size tells the batches apart. The answer meant to come second is held back by
            // 150 ms: with bigFirst false, for example, the batch of 90 is delayed and the single
            // one is answered at once.
            const bool big = GrabbedIds(request).size() == 90;
            Answer answer = Answer::Envelope({{"grabbed", big ? c.bigGrabbed : c.smallGrabbed}});
            return big == c.bigFirst ? answer : answer.Delayed(150ms);
        });
        Outcome outcome;
        Validate(outcome);
        // Gives the slower answer time to arrive, so that a second call of the callbacks would
        // show up in the count of 1 below.
        Settle();
        EXPECT_EQ(outcome.Count(), 1);
        EXPECT_EQ(outcome.successes, c.success ? 1 : 0);
        EXPECT_EQ(outcome.code, c.success ? 0 : -1);
        EXPECT_EQ(validated, c.success ? 1 : 0);
        // A granted batch stays stored even when the other one fails, since the server has already
        // handed it over.
        EXPECT_EQ(state().IncomingDonations().Count(), c.stored);
        EXPECT_EQ(saves.calls.size(), c.success ? 2u : 1u);
        // A failed batch makes the next check due at once.
        EXPECT_EQ(dynamic_cast<const Clans::WarehouseState&>(state()).IsNeedValidate(), !c.success);
        now += 301;
    }
}

// Callers that arrive during a running check join it: one set of requests goes out and each caller
// is told the result.
TEST_F(ClanWarehouse, AnOverlappingValidationTakesTheRunningOnesOutcome) {
    fake.Always("clan-user/check-resource", Answer::Envelope(CheckAnswer(4)).Delayed(100ms));
    fake.Respond("clan-user/grab-resources", {{"grabbed", true}});
    Outcome first, second, due;
    warehouse().ValidateWithServer(first.Ok(), first.Fail());
    warehouse().ValidateWithServer(second.Ok(), second.Fail());
    // Not due while one runs: refused at once.
    warehouse().TryToValidateWithServer(due.Ok(), due.Fail());
    // Checked before the loop runs, so the refusal came from the call itself and did not wait for
    // the running check.
    EXPECT_EQ(std::make_pair(due.failures, due.code), std::make_pair(1, int64_t{-1}));
    RunUntil([&] { return first.Count() > 0 && second.Count() > 0; });
    Settle();
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(second.successes, 1);
    EXPECT_EQ(validated, 1);
    EXPECT_EQ(Sent("clan-user/check-resource").size(), 1u);
    EXPECT_EQ(Sent("clan-user/grab-resources").size(), 1u);
    EXPECT_EQ(state().IncomingDonations().Count(), 4);

    // Within the interval after a success nothing is sent; after a failed check it runs at once.
    now += 300;
    Outcome soon;
    warehouse().TryToValidateWithServer(soon.Ok(), soon.Fail());
    EXPECT_EQ(soon.code, -1);
    now += 1;
    engine::LogCapture log;
    fake.Always("clan-user/check-resource", Answer::Refusal(5, "down"));
    Outcome a, b;
    warehouse().ValidateWithServer(a.Ok(), a.Fail());
    warehouse().ValidateWithServer(b.Ok(), b.Fail());
    RunUntil([&] { return a.Count() > 0 && b.Count() > 0; });
    // The server's code 5 goes to the log, once for the two callers, and both of them receive -1.
    EXPECT_EQ(std::make_pair(a.code, b.code), std::make_pair(int64_t{-1}, int64_t{-1}));
    EXPECT_EQ(log.Count("Validate: 5; down"), 1u);
    Outcome again;
    warehouse().TryToValidateWithServer(again.Ok(), again.Fail());
    RunUntil([&] { return again.Count() > 0; });
    // Three checks in all: the shared success, the shared failure, and this one, which was allowed
    // although no time had passed since the failure.
    EXPECT_EQ(Sent("clan-user/check-resource").size(), 3u);
    EXPECT_EQ(state().IncomingDonations().Count(), 4);
}

// With nothing to claim, the check alone makes a successful validation: the event fires, but no
// grab is sent and nothing is saved.
TEST_F(ClanWarehouse, NoOpenDonationsValidateWithoutGrabbing) {
    fake.Respond("clan-user/check-resource", {{"requests", Json::object()}});
    Outcome outcome;
    Validate(outcome);
    EXPECT_EQ(outcome.successes, 1);
    EXPECT_EQ(validated, 1);
    EXPECT_EQ(fake.RequestCount(), 1u);
    EXPECT_TRUE(saves.calls.empty());
}

// Both age limits are inclusive. A donation record of 86400 seconds stays and one of 86401 goes;
// an incoming gift of 7200 stays and one of 7201 goes. Entries that are no objects, or that lack a
// request id, are skipped without losing the rest.
TEST_F(ClanWarehouse, RestoringDropsWhatIsPastItsTime) {
    auto donation = [](const std::string& id, int64_t grabTime) {
        return Json{{"donation_id", id}, {"player_id", "p2"}, {"value", 5}, {"resource_type", 1},
                    {"resource_id", 7}, {"grab_time", grabTime}};
    };
    core->InitState({{"rgstrd", true},
                     {"wrhs",
                      {{"rqst_blck_tm", now + 50},
                       {"out_dnts",
                        Json::array({{{"req_id", "old"}, {"count", 3}, {"request_time", now - 86401}},
                                     {{"req_id", "edge"}, {"count", 1}, {"request_time", now - 86400}},
                                     {{"req_id", "edge"}, {"count", 2}, {"request_time", now - 5}},
                                     {{"count", 1}},
                                     7})},
                       {"in_dnts", Json::array({donation("forgotten", now - 7201), donation("kept", now - 7200), 3,
                                                donation("new", now)})}}}});
    // "edge" was saved twice and comes back once, with the count and time of the later entry.
    EXPECT_EQ(core->ToJson()["wrhs"],
              Json({{"rqst_blck_tm", now + 50},
                    {"out_dnts", Json::array({{{"req_id", "edge"}, {"count", 2}, {"request_time", now - 5}}})},
                    {"in_dnts", Json::array({donation("kept", now - 7200), donation("new", now)})}}));
    // The dropped record had reached the limit of 3, so the request would still be closed if it
    // had been restored.
    EXPECT_TRUE(warehouse().CanDonate("old"));  // its record is gone
    EXPECT_TRUE(state().HasIncomingDonations());
    // The kept one is forgotten once its time has passed.
    now += 1;
    warehouse().ValidateIcncomingDonations();
    ASSERT_EQ(state().IncomingDonations().Count(), 1);
    EXPECT_EQ(state().IncomingDonations()[0]->id, "new");
    EXPECT_TRUE(warehouse().HasIncomingDonation(state().IncomingDonations()[0].get()));
    // A separate object built from the held donation with another time is not accepted as the held
    // one.
    Clans::IncomingDonation lookalike(state().IncomingDonations()[0].get(), now - 1);
    EXPECT_FALSE(warehouse().HasIncomingDonation(&lookalike));
}

// A gift leaves the warehouse only when the game takes it, so a refusal loses nothing and the same
// gifts go over at the next attempt.
TEST_F(ClanWarehouse, HandingOverKeepsWhatTheGameRefuses) {
    fake.Respond("clan-user/check-resource", CheckAnswer(3));
    fake.Respond("clan-user/grab-resources", {{"grabbed", true}});
    Outcome outcome;
    Validate(outcome);
    ASSERT_EQ(state().IncomingDonations().Count(), 3);
    // Holding on to the donation keeps its pointer valid for the check after the list has been
    // emptied.
    const auto kept = state().IncomingDonations()[1];

    rich.acceptsResources = false;
    warehouse().SendAllIncomingDonationsToGame();
    EXPECT_EQ(state().IncomingDonations().Count(), 3);
    EXPECT_TRUE(warehouse().HasIncomingDonation(kept.get()));
    EXPECT_EQ(emptied, 0);

    rich.acceptsResources = true;
    const double stock = rich.stocks.at({kWood, kOak});
    warehouse().SendAllIncomingDonationsToGame();
    warehouse().SendAllIncomingDonationsToGame();  // empty: no second event
    EXPECT_EQ(state().IncomingDonations().Count(), 0);
    EXPECT_FALSE(warehouse().HasIncomingDonation(kept.get()));
    EXPECT_EQ(rich.stocks.at({kWood, kOak}), stock + 15);
    EXPECT_EQ(emptied, 1);
    EXPECT_EQ(saves.calls.size(), 1u);  // the hand-over waits for the next save of the document
}

// Zero has two meanings here: a donation limit of zero allows none, while a forget time of zero
// switches forgetting off.
TEST_F(ClanWarehouse, AParametersFileWithoutWarehouseValuesDonatesNothingAndForgetsNothing) {
    const Clans::WarehouseConfig zero = Clans::ClanParams(Json::object()).warehouse;
    EXPECT_EQ(zero.resourceDonationMaxCount, 0);
    EXPECT_EQ(zero.incomeDonationForgetTime, 0);
    // Built directly instead of through the core's parameters, so it has to be told about the
    // connected game itself.
    Clans::Warehouse bare(*core, zero, [this] { return saveProvider; });
    bare.OnGameConnected();
    const auto item = Request("q1", 100);
    EXPECT_FALSE(bare.CanDonate("q1"));
    // The minimum of one unit does not apply when the parameters are absent; the result is 0.
    EXPECT_EQ(bare.CalculateGiveDonationAmount(&item.info), 0);
    Outcome outcome;
    bare.SendResource(&item, nullptr, outcome.Fail(), nullptr);
    EXPECT_EQ(outcome.code, -1);

    const Json old = {{"in_dnts", Json::array({{{"donation_id", "ancient"}, {"grab_time", 1}}})}};
    // Takes the warehouse section itself, without the "wrhs" key around it. The gift dates from
    // second 1 and is still there after the clock has moved on by a billion seconds.
    bare.FromJson(&old);
    now += 1000000000;
    bare.ValidateIcncomingDonations();
    EXPECT_EQ(bare.State().IncomingDonations().Count(), 1);
    Settle();
    EXPECT_EQ(fake.RequestCount(), 0u);
    EXPECT_TRUE(rich.spent.empty());
}

// A game that offers no resources gives an empty list, and a donation fails for lack of stock
// before any request is sent.
TEST_F(ClanWarehouse, TheMiningGameSharesNothing) {
    Korvel::Delvmar::GameManager mining(std::make_unique<Korvel::Delvmar::OfflinePlayersManager>());
    core->ConnectWithGame(&mining, &analytics);
    // A new warehouse is needed, because the core's own one keeps the list of the first game
    // connected in SetUp.
    Clans::Warehouse shared(*core, core->Params().warehouse, nullptr);
    shared.OnGameConnected();
    EXPECT_TRUE(shared.GenerateAvailableResourcesList().empty());
    const auto item = Request("q1", 100);
    Outcome outcome;
    shared.SendResource(&item, nullptr, outcome.Fail(), nullptr);
    EXPECT_EQ(outcome.code, static_cast<int64_t>(Clans::GiveResourceRequestError::notEnoughResource));
    Settle();
    EXPECT_EQ(fake.RequestCount(), 0u);
}

// The facade asks for the check after a validation of the player, and only when it is due.
TEST_F(ClanWarehouse, ThePlayersValidationChecksTheDonationsWhenDue) {
    fake.Respond("clan-user/view", {{"state", 3}});
    fake.Respond("clan-user/check-resource", CheckAnswer(2));
    fake.Respond("clan-user/grab-resources", {{"grabbed", true}});
    Outcome first;
    core->Validate(first.Ok(), first.Fail());
    // The player's callback and the donation check finish separately, so both are awaited before
    // the state is read.
    RunUntil([&] { return first.Count() > 0 && validated > 0; });
    EXPECT_EQ(first.successes, 1);
    EXPECT_EQ(state().IncomingDonations().Count(), 2);
    Outcome second;
    core->Validate(second.Ok(), second.Fail());
    RunUntil([&] { return second.Count() > 0; });
    // Leaves time for an unwanted second check to be sent, which the count below would then
    // reveal.
    Settle();
    EXPECT_EQ(Sent("clan-user/check-resource").size(), 1u);  // not due yet
    EXPECT_EQ(fake.TakeMismatches(), std::vector<std::string>{});
}

}  // namespace
