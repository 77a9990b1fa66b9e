/*
 * Checks how the records built from server answers read their JSON, and what they hold when keys
 * are missing, null or of the wrong shape. The first tests cover feed entries, top lists, main
 * info, user states, donations and player-to-clan relations. The last two follow a battle: how a
 * refresh merges into its entries, and how ties are ranked. Entry pointers and records are kept
 * across later calls on purpose, to show what is updated in place and what is copied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clans/core/events/Battle.h"
#include "clans/core/model/AnswerRecords.h"
#include "clans/core/model/FeedItem.h"
#include "clans/core/model/PlayersClanDataUnion.h"
#include "clans/core/model/TopResponse.h"
#include "clans/core/resourceshare/ResourceRecords.h"
#include "tests/clans/core/ClansTestSupport.h"

using namespace Clans;
using clanstest::J;
using clanstest::Json;
using clanstest::Ptr;

namespace {

// Returns the ids in ranking order, so comparisons also verify the sort.
std::vector<std::string> ClanIds(const Battle& battle) {
    std::vector<std::string> ids;
    for (const auto& entry : battle.ClansData()) ids.push_back(entry->id);
    return ids;
}

}  // namespace

TEST(ClanRecords, FeedEntriesReadTheirPayloadOrZeros) {
    // The second player_top entry has no player_id, to show that an incomplete score is kept with
    // an empty id instead of being dropped.
    const FeedItem full(J(R"({"id": 81, "player_id": "p", "date": 1700000000, "type": 305, "info": {
        "message": "hi", "admin_id": "m", "request_id": "r1", "resource_type": 2, "resource_id": 7, "value": 100,
        "cur_value": 40, "place": 3, "days_remain": 2, "player_top": [{"player_id": "a", "score": 5}, {"score": 1}]}})"));
    EXPECT_EQ(full.id, 81);
    EXPECT_EQ(full.playerId, "p");
    EXPECT_EQ(full.date, 1700000000);
    EXPECT_EQ(full.feedType, FeedItemType::ResourceRequest);
    EXPECT_EQ(full.info.message, "hi");
    EXPECT_EQ(full.info.moderatorId, "m");
    EXPECT_EQ(full.info.requestId, "r1");
    EXPECT_EQ(full.info.resourceType, 2);
    EXPECT_EQ(full.info.resourceId, 7);
    EXPECT_EQ(full.info.value, 100);
    EXPECT_EQ(full.info.CurrentValue(), 40);
    EXPECT_EQ(full.info.place, 3);
    EXPECT_EQ(full.info.daysRemain, 2);
    // Must stop the test if the list is absent, since the lines below dereference it.
    ASSERT_TRUE(full.info.playerScores.has_value());
    ASSERT_EQ(full.info.playerScores->size(), 2u);
    EXPECT_EQ((*full.info.playerScores)[0].id, "a");
    EXPECT_EQ((*full.info.playerScores)[1].id, "");
    EXPECT_EQ((*full.info.playerScores)[1].score, 1);

    // Info that is missing, null or a string reads as zeros, as does an object without the known
    // keys. A player_top that is an object instead of an array leaves the score list without a
    // value, not with an empty list. The type is still read in all four cases.
    for (const char* answer : {R"({"type": 306})", R"({"type": 306, "info": null})", R"({"type": 306, "info": "x"})",
                               R"({"type": 306, "info": {"player_top": {"a": 1}}})"}) {
        const FeedItem item(J(answer));
        EXPECT_EQ(static_cast<int>(item.feedType), 306) << answer;
        EXPECT_EQ(item.info.message, "") << answer;
        EXPECT_EQ(item.info.value, 0) << answer;
        EXPECT_EQ(item.info.CurrentValue(), 0) << answer;
        EXPECT_FALSE(item.info.playerScores.has_value()) << answer;
    }
    // Only the first of these two types passes, so a caller that wants both has to test for the
    // second separately.
    EXPECT_TRUE(FeedItemTypeUtils::IsAnyMessage(FeedItemType::Message));
    EXPECT_FALSE(FeedItemTypeUtils::IsAnyMessage(FeedItemType::AdministrationMessage));
}

TEST(ClanRecords, ADonationAnswerMovesOnlyItsOwnRequest) {
    FeedItem item(J(R"({"info": {"request_id": "r1", "cur_value": 10}})"));
    const ResourceTransition other("r2", Ptr(J(R"({"resource_collected": 50, "part": 1})")));
    const ResourceTransition mine("r1", Ptr(J(R"({"resource_collected": 60, "part": 2})")));
    // A null transition and one for request r2 must leave r1 at 10.
    item.info.ApplyTransition(nullptr);
    item.info.ApplyTransition(&other);
    EXPECT_EQ(item.info.CurrentValue(), 10);
    item.info.ApplyTransition(&mine);
    // The collected amount replaces the current value: 60, not 10 + 60.
    EXPECT_EQ(item.info.CurrentValue(), 60);
    EXPECT_EQ(mine.transitionPart, 2);
    // The request id comes from the argument, so it survives an answer that is null.
    const ResourceTransition blank("r3", nullptr);
    EXPECT_EQ(blank.requestId, "r3");
    EXPECT_EQ(blank.resourceCollected, 0);
    EXPECT_EQ(blank.transitionPart, 0);
}

TEST(ClanRecords, TopAnswersPickTheirKindAndReadClansInEitherShape) {
    struct Case {
        const char* answer;
        bool world;
        bool userClan;
        size_t clans;
    };
    // A country_top array selects the world response; an object under the same key does not. For
    // user_clan the key alone decides: even null creates a clan. Clans may be an array or an
    // object, and null or a missing key gives none.
    const Case cases[] = {
        {R"({"country_top": [{"country": "de", "total": 3}, {"country": "fr", "total": 9}], "clans": {"a": {"id": "1"}, "b": {"id": "2"}}})", true, false, 2},
        {R"({"country_top": {"de": 1}, "clans": [{"id": "1"}]})", false, false, 1},
        {R"({"user_clan": null, "clans": null})", false, true, 0},
        {R"({"user_clan": {"id": "mine", "title": "Mine"}, "clans": [{"id": "1"}, {"id": "2"}, {"id": "3"}]})", false, true, 3},
        {"{}", false, false, 0},
        {"null", false, false, 0},
    };
    for (const auto& c : cases) {
        // The flag must not affect what is read: each answer gives the same result with either
        // value, whichever shape its clans have.
        for (bool dictionary : {true, false}) {
            const auto top = TopResponse::Build(J(c.answer), dictionary);
            // A null result from the cast means that the plain response was built.
            const auto* world = dynamic_cast<const WorldTopResponse*>(top.get());
            EXPECT_EQ(world != nullptr, c.world) << c.answer;
            EXPECT_EQ(top->userClan != nullptr, c.userClan) << c.answer;
            EXPECT_EQ(top->clans.size(), c.clans) << c.answer;
        }
    }
    const auto world = TopResponse::Build(J(cases[0].answer), true);
    // The static cast depends on the loop above having confirmed that this answer builds a
    // WorldTopResponse.
    const auto& countries = static_cast<const WorldTopResponse&>(*world).countries;
    ASSERT_EQ(countries.size(), 2u);
    EXPECT_EQ(countries[0].name, "de");  // answer order
    EXPECT_EQ(countries[1].total, 9);
    // Entries of an object are read in key order, so "b" comes second.
    EXPECT_EQ(world->clans[1]->Id(), "2");
    const auto nullClan = TopResponse::Build(J(cases[2].answer), false);
    // The clan created for a null user_clan is blank, so code that only checks the pointer would
    // take it for a real clan.
    EXPECT_EQ(nullClan->userClan->Id(), "");
    const auto named = TopResponse::Build(J(cases[3].answer), false);
    EXPECT_EQ(named->userClan->Title(), "Mine");
    // No answer at all still gives a response object, so callers can read its lists without a null
    // check.
    EXPECT_EQ(TopResponse::Build(nullptr, true)->clans.size(), 0u);
}

TEST(ClanRecords, MainInfoDefaultsTheBattleTimeAndTheTop) {
    // The given resources mix a number, a numeric text and a fraction. All become integers, with
    // 6.7 cut to 6 and not rounded to 7.
    const PlayerMainInfo full(J(R"({"last_entry": 5, "unread": 3, "amount_donations": 2, "next_battle_time": 1700000000,
        "have_battle": true, "given_resources": [4, "5", 6.7], "top": {"date_reward": 99, "place_reward": 2},
        "events": {"battle": 1}})"));
    EXPECT_EQ(full.lastEntry, 5);
    EXPECT_EQ(full.unread, 3);
    EXPECT_EQ(full.donationsAmount, 2);
    EXPECT_EQ(full.nextBattleTime, 1700000000);
    EXPECT_TRUE(full.haveBattle);
    EXPECT_EQ(full.givenResources, (std::vector<int64_t>{4, 5, 6}));
    EXPECT_EQ(full.clanTop.rewardDate, 99);
    EXPECT_EQ(full.clanTop.rewardPlace, 2);
    ASSERT_TRUE(full.events.has_value());
    EXPECT_EQ(full.events->dump(), R"({"battle":1})");

    // Missing keys and nulls end in the same defaults. A given_resources object is not a list and
    // gives an empty one.
    for (const char* answer : {"{}", R"({"next_battle_time": null, "top": null, "events": null, "given_resources": {"a": 1}})"}) {
        const PlayerMainInfo info(J(answer));
        // Absent battle time is -1, while the absent reward date and place are 0.
        EXPECT_EQ(info.nextBattleTime, -1) << answer;
        EXPECT_EQ(info.clanTop.rewardDate, 0) << answer;
        EXPECT_EQ(info.clanTop.rewardPlace, 0) << answer;
        EXPECT_TRUE(info.givenResources.empty()) << answer;
        EXPECT_FALSE(info.haveBattle) << answer;
    }
    // The optional records whether the key was present, not whether it held anything: a missing
    // key has no value, an explicit null has one.
    EXPECT_FALSE(PlayerMainInfo(J("{}")).events.has_value());
    EXPECT_TRUE(PlayerMainInfo(J(R"({"events": null})")).events.has_value());
}

TEST(ClanRecords, AClanUserAnswerReadsWhatItsStateNames) {
    // The same keys follow every state, so an empty field in the result means that the state made
    // the reader skip it, not that the data was missing. The text starts with a comma because it
    // continues the object opened in the loop.
    const std::string tail = R"(, "clan_user": {"player_id": "me", "role": 1}, "clan_title": "T", "kicked_by": "k",
        "clan_icon": {"t": 0, "id": 4}})";
    struct Case {
        int state;
        bool user;
        const char* title;
        const char* kicker;
        bool icon;
    };
    // State 0 reads only the user. States 1 and 4 read title, kicker and icon, and state 2 the
    // title alone. State 3 and the unlisted 7 read nothing, yet the number itself is kept as the
    // status.
    const Case cases[] = {
        {0, true, "", "", false}, {1, false, "T", "k", true}, {2, false, "T", "", false},
        {3, false, "", "", false}, {4, false, "T", "k", true}, {7, false, "", "", false},
    };
    for (const auto& c : cases) {
        const ClanUserAnswer answer(J(R"({"state": )" + std::to_string(c.state) + tail));
        EXPECT_EQ(static_cast<int>(answer.status), c.state);
        EXPECT_EQ(answer.user != nullptr, c.user) << c.state;
        EXPECT_EQ(answer.clanTitle, c.title) << c.state;
        EXPECT_EQ(answer.kickerId, c.kicker) << c.state;
        EXPECT_EQ(answer.clanIcon != nullptr, c.icon) << c.state;
    }
    // In state 0 a user object exists even without clan_user, so the pointer alone does not prove
    // that user data came. Its battle id is 0 and not -1, as for a user built from no data.
    EXPECT_EQ(ClanUserAnswer(J(R"({"state": 0})" )).user->Id, "");
    EXPECT_EQ(ClanUserAnswer(J(R"({"state": 0})" )).user->BattleId, 0);
    EXPECT_EQ(ClanUserAnswer(J(R"({"state": 0, "clan_user": {"player_id": "me"}})")).user->Id, "me");
}

TEST(ClanRecords, ResourceRecordsReadTheirKeys) {
    // The record's id is the key passed in, separate from request_id inside the JSON. The value of
    // expires_in is stored as it comes, with no current time added.
    const ClanResourceRequest request("k1", Ptr(J(R"({"request_id": "r", "requester_id": "p", "clan_id": "c",
        "resource_id": 3, "cur_value": 1.5, "value": 10, "expires_in": 500, "donations": [
        {"donation_id": "d1", "player_id": "x", "value": 2, "resource_type": 1, "resource_id": 3},
        {"donation_id": "d2", "grab_time": 7}]})")));
    EXPECT_EQ(request.id, "k1");
    EXPECT_EQ(request.requestId, "r");
    EXPECT_EQ(request.requesterId, "p");
    EXPECT_EQ(request.clanId, "c");
    EXPECT_EQ(request.resourceId, 3);
    EXPECT_EQ(request.currentValue, 1.5);
    EXPECT_EQ(request.value, 10);
    EXPECT_EQ(request.expireDate, 500);
    ASSERT_EQ(request.donations.size(), 2u);
    EXPECT_EQ(request.donations[0]->playerId, "x");
    // Null donations give an empty list.
    EXPECT_EQ(ClanResourceRequest("k", Ptr(J(R"({"donations": null})"))).donations.size(), 0u);

    const auto& first = *request.donations[0];
    // Builds a stamped copy: the grab time is set on the new record while the original, still held
    // by the request, keeps 0.
    const IncomingDonation grabbed(&first, 1234);
    EXPECT_EQ(grabbed.id, "d1");
    EXPECT_EQ(grabbed.grabTime, 1234);
    EXPECT_EQ(first.grabTime, 0);
    // Compares the exact text, so key order matters too. The value is held as a floating-point
    // number, hence 2 is written as 2.0.
    EXPECT_EQ(grabbed.ToJson().dump(),
              R"({"donation_id":"d1","player_id":"x","value":2.0,"resource_type":1,"resource_id":3,"grab_time":1234})");
    const auto copy = grabbed.ToJson();
    // Reading back what was written must lose nothing, the grab time included.
    const IncomingDonation restored(&copy);
    EXPECT_EQ(restored.ToJson(), grabbed.ToJson());
    EXPECT_EQ(IncomingDonation(nullptr).id, "");
    // The cast picks the copying overload. With no source the given grab time is still applied.
    EXPECT_EQ(IncomingDonation(static_cast<const IncomingDonation*>(nullptr), 5).grabTime, 5);

    // Earlier grab times sort first, 0 before 1234, and null entries go last.
    EXPECT_EQ(IncomingDonation::GrabTimeCompare(&first, &grabbed), -1);
    EXPECT_EQ(IncomingDonation::GrabTimeCompare(&grabbed, &first), 1);
    EXPECT_EQ(IncomingDonation::GrabTimeCompare(&grabbed, &restored), 0);
    EXPECT_EQ(IncomingDonation::GrabTimeCompare(nullptr, &first), 1);
    EXPECT_EQ(IncomingDonation::GrabTimeCompare(&first, nullptr), -1);
}

TEST(ClanRecords, PlayersClansMapPlayersToTheirClanEntry) {
    // Relations hold positions in the clans array, and an index may come as text: "0" for p2 is
    // read as 0.
    PlayersClanDataUnion u(Ptr(J(R"({"clans": [{"clan_id": "c1", "title": "One"}, {"clan_id": "c2", "title": "Two",
        "icon": {"t": 0, "id": 8}}], "relations": {"p1": 1, "p2": "0"}})")));
    ASSERT_TRUE(u.clansData.has_value());
    ASSERT_EQ(u.clansData->size(), 2u);
    EXPECT_EQ(u.indexByPlayerId.at("p1"), 1);
    EXPECT_EQ(u.indexByPlayerId.at("p2"), 0);
    // The player id leads to an index and the index to the clan entry, so the list must keep the
    // order of the answer.
    const auto& second = (*u.clansData)[static_cast<size_t>(u.indexByPlayerId.at("p1"))];
    EXPECT_EQ(second.id, "c2");
    EXPECT_EQ(second.title, "Two");
    EXPECT_EQ(std::static_pointer_cast<PredefinedIcon>(second.icon)->Id(), 8);
    // Parsing starts over and does not merge. Null drops the list and the relations together, so
    // no index is left pointing into a missing list.
    u.ParseJson(nullptr);
    EXPECT_FALSE(u.clansData.has_value());
    EXPECT_TRUE(u.indexByPlayerId.empty());
    u.ParseJson(Ptr(J("{}")));
    // An answer without clans gives an empty list, which differs from the absent list after null.
    EXPECT_EQ(u.clansData->size(), 0u);
}

TEST(ClanRecords, ABattleRefreshKeepsStayingEntriesAndRefusesAnotherBattle) {
    // The null among the clans is skipped, leaving three entries sorted by score: 30, 20, 10.
    Battle battle(Ptr(J(R"({"id": 5, "start_date": 100, "end_date": 200, "clans": [
        {"id": "a", "score": 10, "time_upd": 50}, {"id": "b", "score": 30, "time_upd": 60}, null,
        {"id": "c", "score": 20, "time_upd": 70}]})")));
    EXPECT_EQ(ClanIds(battle), (std::vector<std::string>{"b", "c", "a"}));
    // Both the start and the end date belong to the battle.
    EXPECT_TRUE(battle.IsOnProcess(100));
    EXPECT_TRUE(battle.IsOnProcess(200));
    EXPECT_FALSE(battle.IsOnProcess(201));
    // Positions follow the ranking above: index 2 is a with 10 points, index 0 is b with 30.
    const auto a = battle.ClansData()[2];
    const auto b = battle.ClansData()[0];

    // The id is checked before anything is written. A refused answer must leave the dates and
    // entries of battle 5 untouched, although this one carries a start date and an empty list.
    EXPECT_FALSE(battle.FromJson(J(R"({"id": 6, "start_date": 1, "clans": []})")));
    EXPECT_FALSE(battle.FromJson(nullptr));
    EXPECT_FALSE(battle.FromJson(J("null")));
    EXPECT_EQ(battle.StartDate, 100);
    EXPECT_EQ(battle.ClansData().Count(), 3);

    // "a" climbs; "b" brings an older update and keeps its score; "c" leaves; "d" is new.
    EXPECT_TRUE(battle.FromJson(J(R"({"id": 5, "start_date": 100, "end_date": 300, "clans": [
        {"id": "b", "score": 1, "time_upd": 59}, {"id": "a", "score": 40, "time_upd": 80}, {"id": "d", "score": 35}]})")));
    EXPECT_EQ(battle.EndDate, 300);
    // After the merge the list is sorted again: a with 40, d with 35, b with its kept 30.
    EXPECT_EQ(ClanIds(battle), (std::vector<std::string>{"a", "d", "b"}));
    // Staying clans keep their objects, so pointers taken before the refresh show the new data.
    EXPECT_EQ(battle.ClansData()[0], a);
    EXPECT_EQ(battle.ClansData()[2], b);
    EXPECT_EQ(b->Score, 30);
    EXPECT_EQ(b->UpdateTime, 60);
    EXPECT_EQ(a->Score, 40);

    const Battle blank(nullptr);
    EXPECT_EQ(blank.id, 0);
    EXPECT_EQ(blank.EndDate, 0);
    EXPECT_EQ(blank.ClansData().Count(), 0);
}

TEST(ClanRecords, BattleTiesGoToTheEarlierUpdateThenTheIdHash) {
    // The exact hash values are fixed because they decide rankings. std::hash may differ between
    // standard libraries, and then two devices could order the same tie differently.
    EXPECT_EQ(Battle::IdHash(""), 14695981039346656037ULL);
    EXPECT_EQ(Battle::IdHash("a"), 0xaf63dc4c8601ec8cULL);
    EXPECT_EQ(Battle::IdHash("foobar"), 0x85944171f73967e8ULL);
    const auto entry = [](const char* json) { return BattleClanData(Ptr(J(json))); };
    const auto early = entry(R"({"id": "x", "score": 5, "time_upd": 10})");
    const auto late = entry(R"({"id": "y", "score": 5, "time_upd": 20})");
    const auto higher = entry(R"({"id": "z", "score": 6, "time_upd": 30})");
    const auto a = entry(R"({"id": "a", "score": 5, "time_upd": 10})");
    const auto foobar = entry(R"({"id": "foobar", "score": 5, "time_upd": 10})");
    const auto noId = entry(R"({"score": 5, "time_upd": 10})");
    const auto sameAsA = entry(R"({"id": "a", "score": 5, "time_upd": 10})");
    struct Case {
        const BattleClanData* x;
        const BattleClanData* y;
        int expected;
    };
    // -1 puts x first. The higher score wins, then the earlier update: 10 before 20. On a full tie
    // the hashes from the top of this test decide: foobar's 0x8594... is below a's 0xaf63..., so
    // foobar leads although "a" comes first alphabetically. An entry without an id goes behind a,
    // and null goes last.
    const Case cases[] = {
        {&higher, &early, -1}, {&early, &higher, 1}, {&early, &late, -1}, {&late, &early, 1},
        {&foobar, &a, -1},  // equal score and time: the smaller hash first
        {&a, &foobar, 1},   {&a, &sameAsA, 0},   {&noId, &a, 1}, {&a, &noId, -1},
        {&a, nullptr, -1},  {nullptr, &a, 1},    {&a, &a, 0},    {nullptr, nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Battle::SortByScore(c.x, c.y), c.expected) << (c.x ? c.x->id : "-") << " " << (c.y ? c.y->id : "-");

    // The same answer in two orders gives one ranking.
    const char* first = R"({"id": 1, "clans": [{"id": "a", "score": 5, "time_upd": 10}, {"id": "foobar", "score": 5, "time_upd": 10}]})";
    // Both clans tie on score and time, so without the hash step the result would depend on the
    // order of the answer.
    const char* second = R"({"id": 1, "clans": [{"id": "foobar", "score": 5, "time_upd": 10}, {"id": "a", "score": 5, "time_upd": 10}]})";
    EXPECT_EQ(ClanIds(Battle(Ptr(J(first)))), (std::vector<std::string>{"foobar", "a"}));
    EXPECT_EQ(ClanIds(Battle(Ptr(J(second)))), (std::vector<std::string>{"foobar", "a"}));

    // Works on a copy, with id x, score 5 and time 10.
    BattleClanData held = early;
    // Data for another clan is ignored, even though its time is newer.
    held.Synchronize(Ptr(J(R"({"id": "other", "score": 99, "time_upd": 99})")));
    EXPECT_EQ(held.Score, 5);
    // Only a strictly older update is refused, so a correction carrying the same time still gets
    // through.
    held.Synchronize(Ptr(J(R"({"id": "x", "score": 7, "time_upd": 10})")));
    EXPECT_EQ(held.Score, 7);  // an equal time is not older
    EXPECT_FALSE(held.IsDataForThisClan(nullptr));
}
