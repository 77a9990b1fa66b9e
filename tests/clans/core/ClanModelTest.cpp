/*
 * Pins down how clans, members, icons, clan forms and text helpers react to server answers written
 * as JSON literals. Most tests build an object from a complete answer, then read a shorter or
 * malformed one into it and check which fields keep their values, which reset and which events
 * fire. Steps inside a test share one object, so later expectations depend on the earlier calls
 * and their order. The remaining tests run tables of inputs through role steps, orderings, name
 * limits and date formatting, with the boundary values spelled out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "clans/core/model/AnswerRecords.h"
#include "clans/core/model/Clan.h"
#include "clans/core/model/ClanEdit.h"
#include "clans/core/model/ClanModels.h"
#include "clans/core/model/ValidateHelper.h"
#include "tests/clans/core/ClansTestSupport.h"

using namespace Clans;
using clanstest::J;
using clanstest::Json;
using clanstest::Ptr;

namespace {

// Keeps the clan's current list order, so a comparison with the result checks sorting as well as
// membership.
std::vector<std::string> Ids(const Clan& clan) {
    std::vector<std::string> ids;
    for (const auto& user : clan.Users()) ids.push_back(user->Id);
    return ids;
}

// Goes through the JSON constructor, so a field left out of the text gets the reader's own
// default.
std::shared_ptr<ClanUser> User(const std::string& json) { return std::make_shared<ClanUser>(J(json)); }

}  // namespace

TEST(ClanModel, RoleStepsStopAtModeratorAndMemberAndTestsFollowTheOrder) {
    struct Case {
        int role;
        int promoted, demoted;
        bool member, moderator, administrator, request;
    };
    // Promote yields the smaller of role + 1 and 2, so 3 and 9 both come down to 2. Demote yields
    // the larger of role - 1 and 1, so -4 goes up to 1 while 9 only drops to 8. The two extreme
    // int values must reach these limits without overflowing. Member and moderator are thresholds
    // (1 and 2), administrator matches 3 exactly, and anything from 0 down is a join request.
    const Case cases[] = {
        {-4, -3, 1, false, false, false, true}, {0, 1, 1, false, false, false, true},
        {1, 2, 1, true, false, false, false},   {2, 2, 1, true, true, false, false},
        {3, 2, 2, true, true, true, false},     {9, 2, 8, true, true, false, false},
        {2147483647, 2, 2147483646, true, true, false, false},
        {-2147483647 - 1, -2147483647, 1, false, false, false, true},
    };
    for (const auto& c : cases) {
        const auto role = static_cast<ClanRole>(c.role);
        EXPECT_EQ(static_cast<int>(ClanRoleUtils::Promote(role)), c.promoted) << c.role;
        EXPECT_EQ(static_cast<int>(ClanRoleUtils::Demote(role)), c.demoted) << c.role;
        EXPECT_EQ(ClanRoleUtils::IsClanMember(role), c.member) << c.role;
        EXPECT_EQ(ClanRoleUtils::IsModerator(role), c.moderator) << c.role;
        EXPECT_EQ(ClanRoleUtils::IsAdministrator(role), c.administrator) << c.role;
        EXPECT_EQ(ClanRoleUtils::IsJoinRequest(role), c.request) << c.role;
    }
    // Starts at 3, where promoting leads down to 2. The first demotion gives 1 and the second has
    // to stay there.
    auto user = User(R"({"role": 3})");
    user->Promote();
    EXPECT_EQ(user->Role, ClanRole::Moderator);
    user->Demote();
    user->Demote();
    EXPECT_EQ(user->Role, ClanRole::Member);
    EXPECT_TRUE(UserStatusUtils::InClan(UserStatus::InClan));
    EXPECT_FALSE(UserStatusUtils::InClan(UserStatus::Left));
}

TEST(ClanModel, AMemberAnswerKeepsWhatIsMissingButResetsTheBattleFields) {
    // The donation count is the largest unsigned 64-bit value: reading it through a signed integer
    // or a double would change it.
    auto user = User(R"({"player_id": "7", "clan_id": "c", "role": 2, "last_online_date": 100, "date_clan_join": 50,
        "score": 12.5, "donation_count": 18446744073709551615, "donations_given": 3, "donations_requested": 4,
        "accept_pushes": true, "battle_id": 9, "battle_start_score": 1.5, "battle_score": 8})");
    EXPECT_EQ(user->DonationCount, 18446744073709551615ULL);
    EXPECT_EQ(user->BattleId, 9);
    // A null role counts as missing and keeps 2, and donations_given goes from 3 to 5. The battle
    // keys are absent too, but those fields do not keep their values.
    user->FromJson(J(R"({"role": null, "donations_given": 5})"));
    EXPECT_EQ(user->Id, "7");
    EXPECT_EQ(user->ClanId, "c");
    EXPECT_EQ(user->Role, ClanRole::Moderator);
    EXPECT_EQ(user->Score, 12.5);
    EXPECT_EQ(user->DonationsGiven, 5);
    EXPECT_TRUE(user->PushesEnabled);
    // An answer without battle_id takes the member out of the battle: the id becomes -1 and both
    // battle scores go to 0.
    EXPECT_EQ(user->BattleId, -1);
    EXPECT_EQ(user->BattleStartScore, 0);
    EXPECT_EQ(user->BattleScore, 0);

    const Json null = nullptr;
    // A null pointer and a JSON null both mean that there is no answer, so nothing is read or
    // reset. The battle id stays at its initial 0 instead of turning into the -1 that a real
    // answer without battle_id produces.
    for (const Json* node : {static_cast<const Json*>(nullptr), &null}) {
        ClanUser blank(node);
        EXPECT_EQ(blank.Id, "");
        EXPECT_EQ(blank.BattleId, 0);
        EXPECT_EQ(blank.Role, ClanRole::None);
        blank.FromJson(node);
        EXPECT_EQ(blank.BattleId, 0);
    }
    // Three outcomes to keep apart: no user data gives no value, a numeric id is turned into text,
    // and an object without player_id gives an empty id.
    EXPECT_EQ(ClanUser::IdFromUserData(nullptr), std::nullopt);
    EXPECT_EQ(ClanUser::IdFromUserData(Ptr(J(R"({"player_id": 12})"))), "12");
    EXPECT_EQ(ClanUser::IdFromUserData(Ptr(J("{}"))), "");
}

TEST(ClanModel, MemberOrderingsPutAbsentFirstAndCompareIdsByCharacter) {
    const auto a = User(R"({"player_id": "10", "score": 5, "battle_score": 3})");
    const auto b = User(R"({"player_id": "9", "score": 7, "battle_score": 3})");
    const auto c = User(R"({"player_id": "8", "score": 5, "battle_score": 4})");
    // An empty pointer stands for an absent member in the table below.
    const std::shared_ptr<ClanUser> none;
    struct Case {
        std::shared_ptr<ClanUser> x, y;
        int byId, byScore, byBattle;
    };
    // A negative result puts x first. Ids ascend, while both scores descend: a with 5 against b
    // with 7 gives 1. Ties differ: equal scores give 0 (a and c), but equal battle scores fall
    // back to the id order, so a and b, both with 3, give -1.
    const Case cases[] = {
        {a, b, -1, 1, -1},  // "10" before "9": characters, not numbers
        {b, a, 1, -1, 1},   {a, c, -1, 0, 1}, {a, a, 0, 0, 0},
        {none, a, -1, -1, -1}, {a, none, 1, 1, 1}, {none, none, 0, 0, 0},
    };
    for (const auto& t : cases) {
        EXPECT_EQ(ClanUser::SortById(t.x, t.y), t.byId);
        EXPECT_EQ(ClanUser::SortByScore(t.x, t.y), t.byScore);
        EXPECT_EQ(ClanUser::SortByBattleScore(t.x, t.y), t.byBattle);
    }
}

TEST(ClanModel, ReadingAClanKeepsMissingFieldsAndReplacesAMissingIcon) {
    Clan clan(J(R"({"id": "c1", "title": "Diggers", "description": "d", "amount_users": 2, "max_users": 30,
        "is_public": true, "score": 99.5, "place": 4, "old_place": 9, "local_place": 2, "created": 1600000000,
        "join_requirement": 1000, "country": "de", "tag": "DIG", "icon": {"t": 0, "id": 7}})"));
    // The static cast relies on kind 0 being read as a PredefinedIcon.
    EXPECT_EQ(std::static_pointer_cast<PredefinedIcon>(clan.Icon())->Id(), 7);
    // A smaller place is better, so moving from 9 to 4 is a rise.
    EXPECT_TRUE(clan.IsRideHigherInTop());
    int updates = 0;
    // Subscribed after construction, so the first read is not counted.
    clan.OnUpdated.Add([&] { ++updates; });
    // The null place is treated as missing and keeps 4. The icon is the exception among the fields
    // checked here: leaving it out replaces the old one.
    clan.FromJson(J(R"({"title": "Miners", "place": null})"));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(clan.Id(), "c1");
    EXPECT_EQ(clan.Title(), "Miners");
    EXPECT_EQ(clan.WorldPlace(), 4);
    EXPECT_EQ(clan.Capacity(), 30);
    EXPECT_EQ(clan.Tag(), "DIG");
    EXPECT_EQ(clan.JoinRequirement(), 1000);
    EXPECT_EQ(std::static_pointer_cast<PredefinedIcon>(clan.Icon())->Id(), 0);  // no "icon": id 0
    // Kinds 1 and 4 still produce a PredefinedIcon, but their id is dropped and 0 is used. An icon
    // without "t" is read as kind 0, so its id 5 counts.
    for (const char* icon : {R"({"t": 1, "id": 5})", R"({"t": 4, "id": 5})", R"({"id": 5})"}) {
        clan.FromJson(J(std::string(R"({"icon": )") + icon + "}"));
        const auto* predefined = dynamic_cast<PredefinedIcon*>(clan.Icon().get());
        // Has to stop the test here, because the next line dereferences the pointer.
        ASSERT_NE(predefined, nullptr) << icon;
        EXPECT_EQ(predefined->Id(), std::string(icon).find("\"t\"") == std::string::npos ? 5 : 0) << icon;
    }
    // Reading nothing changes no field but still raises the event: one read above, three in the
    // loop and this one make 5.
    clan.FromJson(nullptr);
    EXPECT_EQ(updates, 5);
    EXPECT_EQ(clan.Title(), "Miners");

    struct Place {
        int64_t old, world;
        bool higher;
    };
    // Place 0 means unranked on either side, so neither 0 to 4 nor 9 to 0 is a rise. An unchanged
    // place is not one either.
    for (const auto& p : std::vector<Place>{{9, 4, true}, {4, 9, false}, {0, 4, false}, {9, 0, false}, {4, 4, false}}) {
        clan.SetOldPlace(p.old);
        clan.SetWorldPlace(p.world);
        EXPECT_EQ(clan.IsRideHigherInTop(), p.higher) << p.old << " " << p.world;
    }
}

TEST(ClanModel, MembersAsArrayOrObjectUpdateKnownMembersInPlaceAndSortStably) {
    const char* asArray = R"({"clan_members": [
        {"player_id": "a", "score": 5, "role": 1}, {"player_id": "b", "score": 9, "role": 3},
        {"player_id": "c", "score": 5, "role": 0}, {"player_id": "d", "score": 5, "role": 1}]})";
    // Same members as the array. The keys x1 to x4 differ from the player ids, which shows that
    // the id is taken from the entry and not from its key.
    const char* asObject = R"({"clan_members": {
        "x1": {"player_id": "a", "score": 5, "role": 1}, "x2": {"player_id": "b", "score": 9, "role": 3},
        "x3": {"player_id": "c", "score": 5, "role": 0}, "x4": {"player_id": "d", "score": 5, "role": 1}}})";
    for (const char* answer : {asArray, asObject}) {
        Clan clan("c1");
        int requestChanges = 0;
        clan.OnJoinRequestsCountChanged.Add([&] { ++requestChanges; });
        clan.FromJson(J(answer));
        // b leads with 9. The others tie at 5 and must keep the order of the answer, which an
        // unstable sort would not guarantee.
        EXPECT_EQ(Ids(clan), (std::vector<std::string>{"b", "a", "c", "d"}));
        // Only c has role 0. It is listed among the users and also counted as a request.
        EXPECT_EQ(clan.JoinRequests(), 1);
        EXPECT_EQ(requestChanges, 1);
        EXPECT_EQ(clan.Amount(), 0);  // comes from "amount_users" only

        // Held across the next read to prove that the same object is updated, so pointers kept by
        // callers stay current.
        const auto known = clan.GetUser("a");
        // The new list replaces the old membership: b is absent and goes, e is added. a and e tie
        // at 20 and keep their answer order, followed by c with 2 and d with 1. At the same time c
        // turns from request into member while e arrives as a request, so the request count stays
        // at 1.
        clan.FromJson(J(R"({"clan_members": [{"player_id": "d", "score": 1}, {"player_id": "a", "score": 20},
            {"player_id": "e", "score": 20, "role": 0}, {"player_id": "c", "score": 2, "role": 1}]})"));
        EXPECT_EQ(clan.GetUser("a"), known);
        EXPECT_EQ(known->Score, 20);
        EXPECT_EQ(known->Role, ClanRole::Member);  // kept
        EXPECT_EQ(Ids(clan), (std::vector<std::string>{"a", "e", "c", "d"}));
        EXPECT_EQ(clan.GetUser("b"), nullptr);
        EXPECT_EQ(requestChanges, 1);  // still one request: no event

        // A missing key, a null and a value that is neither array nor object all leave the list
        // alone. Only a real list can remove members.
        for (const char* keeps : {R"({"title": "t"})", R"({"clan_members": null})", R"({"clan_members": "x"})"}) {
            clan.FromJson(J(keeps));
            EXPECT_EQ(clan.Users().Count(), 4) << keeps;
        }
        // Places count from 1 in list order, with -1 for an unknown id.
        EXPECT_EQ(clan.GetUserPlace("a"), 1);
        EXPECT_EQ(clan.GetUserPlace("d"), 4);
        EXPECT_EQ(clan.GetUserPlace("zz"), -1);
        // The role is None both for the request e and for the unknown zz, so this call alone
        // cannot tell a join request from a stranger.
        EXPECT_EQ(clan.GetUserClanRole("e"), ClanRole::None);
        EXPECT_EQ(clan.GetUserClanRole("c"), ClanRole::Member);
        EXPECT_EQ(clan.GetUserClanRole("zz"), ClanRole::None);
    }
}

TEST(ClanModel, AddingAndRemovingUsersFollowTheirOwnCounts) {
    // The stated amount of 7 deliberately disagrees with the two listed users, so a recount from
    // the list becomes visible below.
    Clan clan(J(R"({"id": "c1", "amount_users": 7, "clan_members": [{"player_id": "a", "clan_id": "c1", "score": 5, "role": 1},
        {"player_id": "r", "clan_id": "c1", "score": 1, "role": 0}]})"));
    int requestChanges = 0;
    clan.OnJoinRequestsCountChanged.Add([&] { ++requestChanges; });

    // A user whose clan_id names another clan is refused, and a null user is ignored. Neither
    // triggers a recount, so the amount stays 7.
    clan.AddClanUser(User(R"({"player_id": "x", "clan_id": "other", "score": 50, "role": 1})"));
    clan.AddClanUser(nullptr);
    EXPECT_EQ(clan.Users().Count(), 2);
    EXPECT_EQ(clan.Amount(), 7);

    const auto me = User(R"({"player_id": "me", "clan_id": "c1", "score": 8, "role": 3})");
    clan.AddClanUser(me);
    // Adding the same player again must not create a second entry.
    clan.AddClanUser(me);
    // The add also re-sorts: 8, 5, 1.
    EXPECT_EQ(Ids(clan), (std::vector<std::string>{"me", "a", "r"}));
    // The add replaced the stated 7 by a count of the list: me and a are members, r with role 0 is
    // left out.
    EXPECT_EQ(clan.Amount(), 2);  // members only
    EXPECT_EQ(requestChanges, 0);

    // Removal takes the user off the list but does not recount the amount, which remains at the 2
    // set by the last add.
    clan.RemoveUser("a");
    EXPECT_EQ(clan.Amount(), 2);
    // r was the only request, so the count drops from 1 to 0 and the event fires once.
    clan.RemoveUser("r");
    EXPECT_EQ(clan.JoinRequests(), 0);
    EXPECT_EQ(requestChanges, 1);
    // An unknown id changes nothing.
    clan.RemoveUser("nobody");
    EXPECT_EQ(Ids(clan), (std::vector<std::string>{"me"}));
}

TEST(ClanModel, AClanStaysValidForTwoMinutesAfterApply) {
    Clan clan("c1");
    // Without a prior Apply the clan is not valid, whatever time is passed.
    EXPECT_FALSE(clan.IsValid(0));
    clan.Apply(1000);
    // The limit is inclusive: 1000 + 120 = 1120 still counts, one second more does not.
    EXPECT_TRUE(clan.IsValid(1120));
    EXPECT_FALSE(clan.IsValid(1121));
    // IsValid has a side effect: the failed check at 1121 ended the validity, so even the time of
    // the Apply itself no longer passes. Swapping these checks would change the result.
    EXPECT_FALSE(clan.IsValid(1000));  // stale clears the flag
    clan.Apply(2000);
    EXPECT_FALSE(clan.Invalidate());
    EXPECT_FALSE(clan.IsValid(2000));

    clan.SetScore(5);
    const UpdateScoreAnswer notUpdated(J(R"({"score_updated": false, "clan_score": 40})"));
    const UpdateScoreAnswer updated(J(R"({"score_updated": true, "clan_score": 40})"));
    // A missing answer and one with score_updated false are both ignored, even though the second
    // carries a clan_score.
    clan.UpdateScore(nullptr);
    clan.UpdateScore(&notUpdated);
    EXPECT_EQ(clan.Score(), 5);
    clan.UpdateScore(&updated);
    EXPECT_EQ(clan.Score(), 40);
}

TEST(ClanModel, IconTextsUpdateTheGivenIconOrFallBackToTheSharedDefault) {
    const auto& shared = PredefinedIcon::DefaultIcon();
    // The shared default carries -1, unlike the 0 used for icons that are newly created without a
    // usable id.
    EXPECT_EQ(shared->Id(), -1);
    auto mine = std::make_shared<PredefinedIcon>(2);
    // Points to the same object as mine, so a change made in place shows up through both.
    std::shared_ptr<Icon> given = mine;

    // Kind 0 matches the given icon, so it is changed in place and returned.
    EXPECT_EQ(Icon::UpdateIcon(given, std::string("{\"t\":0,\"id\":5}")), given);
    EXPECT_EQ(mine->Id(), 5);
    // Absent, cut-off and non-JSON text and a JSON null must neither throw nor touch the given
    // icon. The caller gets the shared default back instead.
    for (const std::optional<std::string>& text :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("{\"t\":"),
          std::optional<std::string>("not json"), std::optional<std::string>("null")}) {
        std::shared_ptr<Icon> result;
        EXPECT_NO_THROW(result = Icon::UpdateIcon(given, text));
        EXPECT_EQ(result, shared) << text.value_or("<none>");
    }
    EXPECT_EQ(mine->Id(), 5);

    // Another kind in the text: a new icon with id 0; the given one is left alone.
    auto other = Icon::UpdateIcon(given, std::string("{\"t\":1,\"id\":3}"));
    // Kind 1 differs from the given icon's kind, so it cannot be updated in place.
    EXPECT_NE(other, given);
    EXPECT_EQ(std::static_pointer_cast<PredefinedIcon>(other)->Id(), 0);
    // Holders of the shared default get a new icon; the default never changes.
    auto fresh = Icon::UpdateIcon(shared, std::string("{\"t\":0,\"id\":9}"));
    EXPECT_NE(fresh, shared);
    EXPECT_EQ(std::static_pointer_cast<PredefinedIcon>(fresh)->Id(), 9);
    // Neither setter may take effect on the shared default, because every holder of that pointer
    // would see the change. Update reports the refusal with false.
    shared->SetId(4);
    EXPECT_FALSE(shared->Update(Ptr(J("{\"t\":0,\"id\":4}"))));
    EXPECT_EQ(shared->Id(), -1);
    // With no icon given, a new one is created from the text.
    EXPECT_EQ(std::static_pointer_cast<PredefinedIcon>(Icon::UpdateIcon(nullptr, std::string("{\"t\":0,\"id\":6}")))->Id(), 6);

    // A negative id is refused on an ordinary icon as well, so 5 stays.
    mine->SetId(-1);
    EXPECT_EQ(mine->Id(), 5);
    EXPECT_EQ(mine->ToJson().dump(), R"({"t":0,"id":5})");
    // CreateDefaultIcon gives id 0, not the -1 of DefaultIcon: the two defaults are not
    // interchangeable.
    EXPECT_EQ(std::static_pointer_cast<PredefinedIcon>(Icon::CreateDefaultIcon())->Id(), 0);
}

TEST(ClanModel, IconEqualityAndHashFollowKindAndId) {
    const auto five = std::make_shared<PredefinedIcon>(5);
    const auto alsoFive = five->Clone();
    const auto six = std::make_shared<PredefinedIcon>(6);
    // Compares pointers: the clone is a separate object, equal only by content.
    EXPECT_NE(alsoFive, five);
    EXPECT_TRUE(Icon::Equals(five, alsoFive));
    EXPECT_FALSE(Icon::Equals(five, six));
    // One missing icon is unequal to any real one, while two missing icons are equal.
    EXPECT_FALSE(Icon::Equals(nullptr, five));
    EXPECT_FALSE(Icon::Equals(five, nullptr));
    EXPECT_TRUE(Icon::Equals(std::shared_ptr<Icon>(), std::shared_ptr<Icon>()));
    EXPECT_EQ(five->GetHashCode(), 245 + 35);
    // Equal icons must share a hash, or lookups in hashed containers would miss them.
    EXPECT_EQ(alsoFive->GetHashCode(), five->GetHashCode());
    const PredefinedIcon copied(six.get());
    EXPECT_EQ(copied.Id(), 6);
    // The cast selects the copying overload. Copying from null gives id 0.
    EXPECT_EQ(PredefinedIcon(static_cast<const PredefinedIcon*>(nullptr)).Id(), 0);
}

TEST(ClanModel, AClanFormStartsFromTheClanAndTellsChanges) {
    Clan clan(J(R"({"title": "Diggers", "description": "deep", "icon": {"t": 0, "id": 3}, "country": "fr",
        "join_requirement": 500, "is_public": false})"));
    // Without a clan the form starts public and with icon 0.
    const ClanEdit fresh("me");
    EXPECT_TRUE(fresh.IsPublic);
    EXPECT_EQ(std::static_pointer_cast<PredefinedIcon>(fresh.Icon)->Id(), 0);
    ClanEdit edit("me", &clan);
    EXPECT_EQ(edit.Title, "Diggers");
    EXPECT_FALSE(edit.IsPublic);
    // The form owns a copy of the icon, so editing it cannot alter the clan before the edit is
    // submitted.
    EXPECT_NE(edit.Icon, clan.Icon());
    EXPECT_TRUE(Icon::Equals(edit.Icon, clan.Icon()));
    EXPECT_EQ(ClanEdit("me", nullptr).Title, "");

    const auto copy = edit.Clone();
    EXPECT_EQ(copy->adminId, "me");
    EXPECT_NE(copy->Icon, edit.Icon);
    EXPECT_TRUE(ClanEdit::Equals(copy.get(), &edit));
    EXPECT_TRUE(ClanEdit::Equals(&edit, &edit));
    EXPECT_FALSE(ClanEdit::Equals(&edit, nullptr));
    // Each entry changes one field, often by very little: a trailing space, one capital letter,
    // half a point. Equality has to notice them all, so it must not trim, fold case or round.
    const std::vector<std::function<void(ClanEdit&)>> changes = {
        [](ClanEdit& e) { e.Title = "Diggers "; },
        [](ClanEdit& e) { e.Description = "Deep"; },
        [](ClanEdit& e) { std::static_pointer_cast<PredefinedIcon>(e.Icon)->SetId(4); },
        [](ClanEdit& e) { e.Icon = nullptr; },
        [](ClanEdit& e) { e.Country = "de"; },
        [](ClanEdit& e) { e.JoinRequirement = 500.5; },
        [](ClanEdit& e) { e.IsPublic = true; },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        // A fresh clone per round keeps the changes apart. The icon change works only because
        // Clone copies the icon; with a shared one, edit would change too and the two would still
        // be equal.
        auto changed = edit.Clone();
        changes[i](*changed);
        EXPECT_FALSE(ClanEdit::Equals(changed.get(), &edit)) << i;
    }
    auto otherAdmin = edit.Clone();
    // The admin id is not part of the comparison: only the clan's content decides whether the form
    // was changed.
    otherAdmin->adminId = "you";
    EXPECT_TRUE(ClanEdit::Equals(otherAdmin.get(), &edit));
}

TEST(ClanModel, NamesAreMeasuredInUtf16Units) {
    const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> clanError, playerError;
    };
    const std::optional<std::string> none;
    const std::string shortClan = "CLANS_ERROR_SHORT_CLANNAME", longClan = "CLANS_ERROR_LONG_CLANNAME",
                      shortNick = "CLANS_ERROR_SHORT_NICKNAME";
    // A clan name needs 3 to 25 units; the nickname check has the same minimum and accepts even
    // 300. Counting bytes would wrongly pass the two accented letters (4 bytes) and the lone emoji
    // (4 bytes). Counting characters would wrongly pass 24 letters plus the emoji, which is 25
    // characters but 26 units.
    const Case cases[] = {
        {none, shortClan, shortNick},
        {std::string(), shortClan, shortNick},
        {std::string(2, 'a'), shortClan, shortNick},
        {std::string(3, 'a'), none, none},
        {std::string(25, 'a'), none, none},
        {std::string(26, 'a'), longClan, none},
        {std::string(24, 'a') + emoji, longClan, none},  // 26 units
        {std::string(23, 'a') + emoji, none, none},      // 25 units
        {"\xC3\xA9\xC3\xA9", shortClan, shortNick},      // two characters, four bytes
        {emoji, shortClan, shortNick},                    // two units
        {std::string(300, 'a'), longClan, none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ValidateHelper::GetClanNameValidationError(c.name), c.clanError) << c.name.value_or("<none>");
        EXPECT_EQ(ValidateHelper::GetPlayerNameValidationError(c.name), c.playerError) << c.name.value_or("<none>");
    }
}

TEST(ClanModel, TextHelpersFormatPlacesTagsCountriesAndDates) {
    EXPECT_EQ(ValidateHelper::PlaceToString(7), "#7");
    // Zero and negative places have no rank to show.
    EXPECT_EQ(ValidateHelper::PlaceToString(0), "#?");
    EXPECT_EQ(ValidateHelper::PlaceToString(-3), "#?");
    EXPECT_EQ(ValidateHelper::FormatClanTag(std::string("DIG")), "#DIG");
    // The prefix is added only when it is not already there.
    EXPECT_EQ(ValidateHelper::FormatClanTag(std::string("#DIG")), "#DIG");
    EXPECT_EQ(ValidateHelper::FormatClanTag(std::string("")), "");
    EXPECT_EQ(ValidateHelper::FormatClanTag(std::nullopt), "");
    EXPECT_EQ(ValidateHelper::ValidateCountry(std::nullopt), "unk");
    EXPECT_EQ(ValidateHelper::ValidateCountry(std::string("")), "unk");
    EXPECT_EQ(ValidateHelper::ValidateCountry(std::string("de")), "de");
    EXPECT_EQ(ValidateHelper::PlayerIdToTempNick("42"), "CLANS_DEFAULT_NICK#42");  // no localisation

    struct Date {
        int64_t unix;
        const char* text;
    };
    // Times are UTC on a 12-hour clock without a day-half mark, followed by month and day.
    // Midnight and noon therefore give the same text, 1699920000 and 1699963200 both reading
    // 12:00:00. Hour 22 becomes 10, and -1 is the last second before 1970.
    for (const auto& d : {Date{1700000000, "10:13:20 11.14"}, Date{1699920000, "12:00:00 11.14"},
                          Date{1699963200, "12:00:00 11.14"}, Date{1699966799, "12:59:59 11.14"},
                          Date{0, "12:00:00 01.01"}, Date{-1, "11:59:59 12.31"}}) {
        EXPECT_EQ(ValidateHelper::ToMessageDate(d.unix), d.text) << d.unix;
    }
    // Extreme inputs must still give a well-formed date instead of overflowing in the calendar
    // arithmetic.
    EXPECT_EQ(ValidateHelper::ToMessageDate(INT64_MAX), "11:59:59 12.31");
    EXPECT_EQ(ValidateHelper::ToMessageDate(INT64_MIN), "12:00:00 01.01");
}

TEST(ClanModel, SearchesAreValuesAndCountriesRankByTotal) {
    const ClanSearch a("dig", "de", true, false);
    EXPECT_EQ(a, ClanSearch("dig", "de", true, false));
    // Equal searches must hash alike to work as keys in unordered containers.
    EXPECT_EQ(std::hash<ClanSearch>{}(a), std::hash<ClanSearch>{}(ClanSearch("dig", "de", true, false)));
    EXPECT_NE(a, ClanSearch("dig", "de", true, true));
    EXPECT_NE(a, ClanSearch("dig", "fr", true, false));

    std::vector<CountryTopEntry> entries;
    for (const char* e : {R"({"country": "fr", "total": 5})", R"({"country": "de", "total": 50})",
                          R"({"country": "it", "total": 5})", R"({"country": "es", "total": 12.5})"}) {
        // A named variable is needed because the entry constructor takes a pointer.
        const auto json = J(e);
        entries.emplace_back(&json);
    }
    // Larger totals come first: 50, 12.5, then 5 twice. fr and it compare as 0, so only the stable
    // sort keeps fr ahead.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CountryTopEntry& x, const CountryTopEntry& y) { return x.CompareTo(&y) < 0; });
    std::vector<std::string> names;
    for (const auto& e : entries) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"de", "es", "fr", "it"}));
    // A result of 1 places a real entry after a null one.
    EXPECT_EQ(entries[0].CompareTo(nullptr), 1);
    EXPECT_EQ(entries[2].CompareTo(&entries[3]), 0);
}
