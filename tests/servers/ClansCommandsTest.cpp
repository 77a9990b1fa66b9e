// Every clans command once with a request the client would send and once with a bad one: the bad
// one gets the protocol's error answer and changes nothing.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/servers/ServerTestKit.h"

namespace servers_test {
namespace {

// Which key a request is signed with: no signature at all, the clans secret with an empty player
// key, or the secret together with the key of a named player.
enum class Sign { None, Secret, Player };

// The state most tests start from: A heads the public clan Alpha with B as a member, C heads the
// private clan Gamma where D has applied and waits, and E has no clan. B has an open request for
// 100 of resource 7, and battle 5 is running with Alpha in it. The steps go through the server's
// own commands where they can, so a broken command shows up here first.
struct ClansWorld : ServerKit {
    std::map<std::string, std::pair<std::string, std::string>> players;  // A..E -> (id, key)
    // Ids are known only at run time, so requests are written with placeholders such as {B} or
    // {clan1}, and Fill puts the values in just before sending.
    std::map<std::string, std::string> names;                            // placeholder -> value

    ClansWorld() {
        for (const char* who : {"A", "B", "C", "D", "E"}) {
            players[who] = CreatePlayer();
            names[std::string("{") + who + "}"] = players[who].first;
        }
        // The players' placeholders have to be set by now, because CreateClan sends {A} and {C};
        // {clan1} and {clan2} in turn are needed by the joins below.
        names["{clan1}"] = CreateClan("A", "Alpha", 1);
        names["{clan2}"] = CreateClan("C", "Gamma", 0);
        Expect0(Clans("clan-user/join-clan", Sign::Player, "B", {"player_id", "clan_id"},
                      {{"player_id", "{B}"}, {"clan_id", "{clan1}"}, {"score", "10"}}));
        Expect0(Clans("clan-user/join-clan", Sign::Player, "D", {"player_id", "clan_id"},
                      {{"player_id", "{D}"}, {"clan_id", "{clan2}"}, {"score", "0"}}));
        Expect0(Clans("clan-user/request-resource", Sign::Player, "B", {"player_id"},
                      {{"player_id", "{B}"}, {"resource_type", "1"}, {"resource_id", "7"}, {"value", "100"}}));
        // B's request is the first one in a new database, so its number is 1. Another request made
        // before it would shift this.
        names["{request}"] = "1";
        // Written straight into the tables. The start lies 100 before the kit's clock and the end
        // 1000 after it, so the battle is under way for the commands that ask about it.
        db.Run("INSERT INTO battles (id, start_date, end_date) VALUES (5, ?1, ?2)", {time - 100, time + 1000});
        db.Run("INSERT INTO battle_clans (battle_id, clan_id) VALUES (5, ?1)", {std::stoll(names["{clan1}"])});
    }

    // An ASSERT macro returns from its function and so needs one that returns void; this helper
    // makes it usable from the constructor. On failure only the helper ends, and the caller goes
    // on.
    static void Expect0(const Json& answer) { ASSERT_EQ(Code(answer), 0) << answer.dump(); }

    // Replaces every occurrence of each known placeholder and leaves other text alone, so "{}" as
    // an icon passes unchanged. Each search starts again at the beginning, so a value must never
    // contain its own placeholder or the loop would not end.
    std::string Fill(std::string text) const {
        for (const auto& [name, value] : names)
            for (size_t at = text.find(name); at != std::string::npos; at = text.find(name)) text.replace(at, name.size(), value);
        return text;
    }

    // Fills in the placeholders, signs and posts one command. `signing` names the fields whose
    // values are signed, and `raw` holds the fields sent. `signer` matters only for Sign::Player
    // and must be one of A to E, since an unknown name would give an empty key.
    Json Clans(const std::string& path, Sign sign, const std::string& signer, const std::vector<std::string>& signing,
               const Fields& raw, bool corruptKey = false) {
        Fields fields;
        for (const auto& [key, value] : raw) fields.emplace_back(key, Fill(value));
        std::string input;
        // The signed text is the bare values joined in the order of `signing`, not in the order
        // they are sent. For update-score that is B's id, the clan's id and "1234.5" with nothing
        // between them. A name without a field adds nothing, so a request with a dropped field is
        // still signed consistently.
        for (const auto& name : signing)
            for (const auto& [key, value] : fields)
                if (key == name) input += value;
        const std::string playerKey = sign == Sign::Player ? players[signer].second : "";
        auto signedFields = ClansSigned(fields, input, playerKey, context.secrets.clansSecret, sign != Sign::None);
        // Changes the first character after signing: 'a' becomes 'b' and anything else 'a', so the
        // key always differs while keeping its length. An unsigned request has no use for this,
        // which is why the Sign::None rows bring a bad request of their own.
        if (corruptKey)
            for (auto& [key, value] : signedFields)
                if (key == "key") value[0] = value[0] == 'a' ? 'b' : 'a';
        return Post("/clans/" + path, signedFields);
    }

    // Creates a clan through the server and returns its id as text, ready to be a placeholder's
    // value. Only the player's id is signed. The check is an EXPECT because the function returns a
    // value.
    std::string CreateClan(const std::string& admin, const std::string& title, int isPublic) {
        auto answer = Clans("clan/create", Sign::Player, admin, {"clan[player_id]"},
                            {{"clan[player_id]", "{" + admin + "}"},
                             {"clan[title]", title},
                             {"clan[description]", ""},
                             {"clan[is_public]", std::to_string(isPublic)},
                             {"clan[icon]", R"({"t":0,"id":2})"},
                             {"clan[country]", "de"},
                             {"clan[join_requirement]", "0"}});
        EXPECT_EQ(Code(answer), 0) << answer.dump();
        return answer["response"].value("id", std::string());
    }
};

// How a good request is spoiled. By default its key is corrupted and the wrong-signature code
// expected, so a row that names no bad request gets exactly that. Drop and Set change a field
// before signing; the signature then fits, and the refusal comes from the field itself.
struct BadRequest {
    enum Kind { WrongKey, Drop, Set } kind = WrongKey;
    std::string field, value;
    int64_t code = servers::kWrongSignature;
};

struct Row {
    std::string path;
    Sign sign;
    std::string signer;
    // The order counts: the values are joined in this order to make the signed text, and another
    // order gives another signature.
    std::vector<std::string> signing;
    Fields fields;
    std::string answerKey;  // a member the good answer's "response" has
    BadRequest bad;
};

const BadRequest kMalformedPage{BadRequest::Set, "page", "-1", servers::kMalformed};

// The table of commands, each with a request that succeeds in a new ClansWorld. A row must not
// rely on another row having run. The one that needs more, demote-user, gets its extra steps in
// the test.
const std::vector<Row>& Rows() {
    using S = Sign;
    // Some good requests are awkward on purpose: the search text holds the SQL wildcards % and _,
    // the chat message holds quotes and a comment mark, and grab-resources names a donation nobody
    // made, which still has to answer 0.
    static const std::vector<Row> rows{
        {"clan/create", S::Player, "E", {"clan[player_id]"},
         {{"clan[player_id]", "{E}"}, {"clan[title]", "Epsilon"}, {"clan[description]", ""}, {"clan[is_public]", "1"},
          {"clan[icon]", "{}"}, {"clan[country]", "fr"}, {"clan[join_requirement]", "5"}},
         "clan_members"},
        {"clan/update", S::Player, "A", {"clan[id]", "admin_id"},
         {{"admin_id", "{A}"}, {"clan[id]", "{clan1}"}, {"clan[title]", "Alpha 2"}, {"clan[description]", "d"},
          {"clan[is_public]", "1"}, {"clan[icon]", "{}"}, {"clan[country]", "de"}, {"clan[join_requirement]", "0"}},
         "updated_clan"},
        {"clan/delete", S::Player, "A", {"admin_id", "clan_id"}, {{"clan_id", "{clan1}"}, {"admin_id", "{A}"}}, "successful"},
        {"clan-user/accept-pushes", S::Player, "B", {"player_id"}, {{"player_id", "{B}"}, {"accept", "0"}},
         "sent_successful"},
        {"clan/top", S::Secret, "", {"user_clan_id"}, {{"user_clan_id", ""}, {"page", "0"}}, "clans"},
        {"clan/local-top", S::Secret, "", {"user_clan_id"}, {{"user_clan_id", "{clan1}"}, {"page", "0"}, {"country", "de"}},
         "user_clan"},
        {"clan/newbies-top", S::Secret, "", {"user_clan_id"}, {{"user_clan_id", ""}, {"page", "0"}}, "clans"},
        {"clan/search-recommend", S::None, "", {}, {{"country", "de"}, {"curuser_id", "{E}"}, {"score", "100"}}, "clans",
         {BadRequest::Set, "score", "lots", servers::kMalformed}},
        {"clan/search", S::None, "", {}, {{"search", "Al%_"}, {"country", ""}, {"public", "1"}, {"page", "0"}}, "clans",
         kMalformedPage},
        {"clan/view", S::Secret, "", {"id"}, {{"id", "{clan1}"}}, "clan"},
        {"clan/incoming-players", S::Secret, "", {"clan_id", "admin_id"}, {{"admin_id", "{C}"}, {"clan_id", "{clan2}"}},
         "incoming"},
        {"clan/get-players-clans", S::None, "", {}, {{"ids[0]", "{A}"}, {"ids[1]", "{E}"}}, "relations",
         {BadRequest::Set, "ids[99999]", "x", servers::kMalformed}},
        {"clan/get-timeline", S::Secret, "", {"player_id", "clan_id"},
         {{"player_id", "{A}"}, {"clan_id", "{clan1}"}, {"page", "0"}}, "timeline"},
        {"clan-user/send-message", S::Player, "B", {"player_id"}, {{"player_id", "{B}"}, {"message", "hello 'miners'; --"}},
         "sent_successful"},
        {"clan-user/request-resource", S::Player, "A", {"player_id"},
         {{"player_id", "{A}"}, {"resource_type", "2"}, {"resource_id", "3"}, {"value", "50"}}, "requested"},
        {"clan-user/give-resource", S::Player, "A", {"player_id", "request_id"},
         {{"player_id", "{A}"}, {"resource_type", "1"}, {"resource_id", "7"}, {"request_id", "{request}"}, {"value", "30"}},
         "resource_collected"},
        {"clan-user/check-resource", S::Player, "B", {"player_id"}, {{"player_id", "{B}"}}, "requests"},
        {"clan-user/grab-resources", S::Player, "B", {"player_id"}, {{"player_id", "{B}"}, {"donations[0]", "1"}}, "grabbed"},
        {"clan-user/main-info", S::Secret, "", {"player_id"}, {{"player_id", "{B}"}, {"with_top_reward", "1"}},
         "have_battle"},
        {"clan-user/update-score", S::Player, "B", {"player_id", "clan_id", "score"},
         {{"player_id", "{B}"}, {"clan_id", "{clan1}"}, {"score", "1234.5"}}, "clan_score"},
        {"clan-user/view", S::Player, "B", {"player_id"}, {{"player_id", "{B}"}, {"cur_player_id", "{B}"}}, "clan_user"},
        {"clan-user/join-clan", S::Player, "E", {"player_id", "clan_id"},
         {{"player_id", "{E}"}, {"clan_id", "{clan1}"}, {"score", "1"}}, "successful"},
        {"clan-user/leave-clan", S::Player, "B", {"player_id", "clan_id"}, {{"player_id", "{B}"}, {"clan_id", "{clan1}"}},
         "successful"},
        {"clan-user/kick-user", S::Player, "A", {"clan_id", "admin_id"},
         {{"player_id", "{B}"}, {"admin_id", "{A}"}, {"clan_id", "{clan1}"}}, "successful"},
        {"clan-user/promote-user", S::Player, "A", {"clan_id", "admin_id"},
         {{"player_id", "{B}"}, {"admin_id", "{A}"}, {"clan_id", "{clan1}"}}, "successful"},
        {"clan-user/demote-user", S::Player, "C", {"clan_id", "admin_id"},
         {{"player_id", "{D}"}, {"admin_id", "{C}"}, {"clan_id", "{clan2}"}}, "successful",
         {BadRequest::Drop, "clan_id", "", servers::kMalformed}},
        {"clan-user/battle-info", S::Secret, "", {"battle_id"}, {{"battle_id", "5"}}, "battle"},
        {"clan-user/battle-top-users", S::Secret, "", {"battle_id"}, {{"battle_id", "5"}}, "users"},
        {"clan-user/grab-battle-reward", S::Player, "B", {"player_id", "battle_id"},
         {{"player_id", "{B}"}, {"battle_id", "5"}}, "success"},
    };
    return rows;
}

TEST(ClansCommands, TheTableHoldsEveryCommandOnce) {
    std::set<std::string> paths;
    for (const auto& row : Rows()) paths.insert(row.path);
    // The set drops repeated paths, so 29 here and 29 rows below together mean that no command is
    // listed twice. A new row raises both numbers.
    EXPECT_EQ(paths.size(), 29u);
    EXPECT_EQ(Rows().size(), 29u);
}

TEST(ClansCommands, AGoodRequestIsAnsweredAndABadOneRefusedWithNothingChanged) {
    for (const auto& row : Rows()) {
        SCOPED_TRACE(row.path);
        {
            // This world lives only inside the block, so nothing the good request did reaches the
            // world of the bad one.
            ClansWorld world;
            if (row.path == "clan-user/demote-user") {
                // A moderator to demote: the join request of D accepted, then promoted.
                for (const char* step : {"clan-user/promote-user", "clan-user/promote-user"})
                    ClansWorld::Expect0(world.Clans(step, Sign::Player, "C", {"clan_id", "admin_id"},
                                                    {{"player_id", "{D}"}, {"admin_id", "{C}"}, {"clan_id", "{clan2}"}}));
            }
            // The code is asserted before the response is read, so a refused request ends the test
            // here and the remaining rows are not run.
            const Json good = world.Clans(row.path, row.sign, row.signer, row.signing, row.fields);
            ASSERT_EQ(Code(good), 0) << good.dump();
            EXPECT_TRUE(good["response"].contains(row.answerKey)) << good.dump();
        }
        ClansWorld world;
        // SQLite counts the rows inserted, updated or deleted since the connection was opened. The
        // number is read after the world is built, so its own writes are already in it and any
        // rise comes from the refused request.
        const int64_t changesBefore = world.db.Int("SELECT total_changes()").value_or(0);
        // A copy, because the table is shared by the tests and must stay as it is.
        Fields fields = row.fields;
        bool corrupt = false;
        switch (row.bad.kind) {
            case BadRequest::WrongKey: corrupt = true; break;
            case BadRequest::Drop: std::erase_if(fields, [&](const auto& f) { return f.first == row.bad.field; }); break;
            // A field that is present gets the bad value, as when score "100" becomes "lots"; a
            // missing one is appended, as with ids[99999], which the good request never sends.
            case BadRequest::Set: {
                bool found = false;
                for (auto& [key, value] : fields)
                    if (key == row.bad.field) value = row.bad.value, found = true;
                if (!found) fields.emplace_back(row.bad.field, row.bad.value);
            }
        }
        const Json bad = world.Clans(row.path, row.sign, row.signer, row.signing, fields, corrupt);
        EXPECT_EQ(Code(bad), row.bad.code) << bad.dump();
        EXPECT_FALSE(bad.contains("response"));
        // The && matters: the answer is const, and a const object may only be indexed with a key
        // it has.
        EXPECT_TRUE(bad.contains("error_msg") && bad["error_msg"].is_string());
        EXPECT_EQ(world.db.Int("SELECT total_changes()").value_or(0), changesBefore) << "a refused request wrote";
    }
}

TEST(ClansCommands, SignaturesFollowTheClientsRules) {
    ClansWorld world;
    // Another player's key does not sign for A.
    auto stolen = world.Clans("clan-user/send-message", Sign::Player, "B", {"player_id"},
                              {{"player_id", "{A}"}, {"message", "not me"}});
    // The signature is formally right, but made with B's key over A's id. The server has to look
    // up the key by the player named in the request, not accept that of any player.
    EXPECT_EQ(Code(stolen), servers::kWrongSignature);
    // The view of someone else is secret-signed; of oneself player-signed.
    EXPECT_EQ(Code(world.Clans("clan-user/view", Sign::Secret, "", {"player_id"},
                               {{"player_id", "{A}"}, {"cur_player_id", "{B}"}})), 0);
    // The same signature that worked for a foreign profile is refused once both ids are A's: which
    // signature is due depends on the values sent, not on the command alone.
    EXPECT_EQ(Code(world.Clans("clan-user/view", Sign::Secret, "", {"player_id"},
                               {{"player_id", "{A}"}, {"cur_player_id", "{A}"}})), servers::kWrongSignature);
    // Wrong protocol version, wrong os, unknown command.
    auto fields = ClansSigned({{"id", world.names["{clan1}"]}}, world.names["{clan1}"], "", world.context.secrets.clansSecret,
                              true, "0.9");
    // The key is made with the right secret over the right id, so version "0.9" is what gets this
    // request refused.
    EXPECT_EQ(Code(world.Post("/clans/clan/view", fields)), servers::kNotAllowed);
    EXPECT_EQ(Code(world.Post("/clans/clan/teleport", ClansSigned({}, "", "", "x"))), servers::kUnknownCommand);
}

TEST(ClansCommands, JoinRulesAndStaleState) {
    ClansWorld world;
    // A private clan makes a request; the moderator's promote accepts it; a full clan refuses with 10.
    world.db.Run("UPDATE clans SET max_users = 2 WHERE id = ?1", {std::stoll(world.names["{clan1}"])});
    auto full = world.Clans("clan-user/join-clan", Sign::Player, "E", {"player_id", "clan_id"},
                            {{"player_id", "{E}"}, {"clan_id", "{clan1}"}, {"score", "1"}});
    EXPECT_EQ(Code(full), servers::kClanFull);
    // Not a member: the feed and the chat answer 9, the state is stale.
    EXPECT_EQ(Code(world.Clans("clan/get-timeline", Sign::Secret, "", {"player_id", "clan_id"},
                               {{"player_id", "{E}"}, {"clan_id", "{clan1}"}, {"page", "0"}})),
              servers::kStaleClanState);
    // E was turned away above and therefore still has no clan; had the join succeeded, this and
    // the feed request before it would answer differently.
    EXPECT_EQ(Code(world.Clans("clan-user/send-message", Sign::Player, "E", {"player_id"},
                               {{"player_id", "{E}"}, {"message", "hi"}})),
              servers::kStaleClanState);
    // The chat text with SQL in it is stored as text.
    ClansWorld::Expect0(world.Clans("clan-user/send-message", Sign::Player, "B", {"player_id"},
                                    {{"player_id", "{B}"}, {"message", "x'); DROP TABLE clans; --"}}));
    auto feed = world.Clans("clan/get-timeline", Sign::Secret, "", {"player_id", "clan_id"},
                            {{"player_id", "{B}"}, {"clan_id", "{clan1}"}, {"page", "0"}});
    ASSERT_EQ(Code(feed), 0);
    // The newest entry comes first, so the message just sent is at index 0, unchanged down to its
    // quote and dashes.
    EXPECT_EQ(feed["response"]["timeline"][0]["info"]["message"], "x'); DROP TABLE clans; --");
    EXPECT_EQ(world.db.Int("SELECT COUNT(*) FROM clans"), 2);
}

TEST(ClansCommands, TheCountriesTotalsFollowScoresCountryChangesAndDeletions) {
    ClansWorld world;
    // Asks for page 1, since the countries' totals come only with the first page, and turns the
    // list into a map so that the order of countries does not matter here.
    auto countries = [&] {
        auto answer = world.Clans("clan/top", Sign::Secret, "", {"user_clan_id"}, {{"user_clan_id", ""}, {"page", "1"}});
        std::map<std::string, double> totals;
        for (const auto& entry : answer["response"]["country_top"]) totals[entry["country"]] = entry["total"];
        return totals;
    };
    EXPECT_EQ(countries(), (std::map<std::string, double>{{"de", 10}}));  // B's join score; A and C score 0
    ClansWorld::Expect0(world.Clans("clan-user/update-score", Sign::Player, "B", {"player_id", "clan_id", "score"},
                                    {{"player_id", "{B}"}, {"clan_id", "{clan1}"}, {"score", "250"}}));
    // The score sent is the new total, not an addition: 10 becomes 250, not 260.
    EXPECT_EQ(countries(), (std::map<std::string, double>{{"de", 250}}));
    ClansWorld::Expect0(world.Clans("clan/update", Sign::Player, "A", {"clan[id]", "admin_id"},
                                    {{"admin_id", "{A}"}, {"clan[id]", "{clan1}"}, {"clan[title]", "Alpha"},
                                     {"clan[is_public]", "1"}, {"clan[icon]", "{}"}, {"clan[country]", "it"}}));
    // The whole 250 moves to the new country. The old one stays listed with 0, where Gamma still
    // is with its score of 0.
    EXPECT_EQ(countries(), (std::map<std::string, double>{{"de", 0}, {"it", 250}}));
    ClansWorld::Expect0(world.Clans("clan/delete", Sign::Player, "A", {"admin_id", "clan_id"},
                                    {{"clan_id", "{clan1}"}, {"admin_id", "{A}"}}));
    // Deleting the clan takes its 250 away but leaves the country's entry at 0, so a country once
    // seen does not vanish from the list.
    EXPECT_EQ(countries(), (std::map<std::string, double>{{"de", 0}, {"it", 0}}));
}

TEST(ClansCommands, ADonationFillsTheRequestAsTheFeedAndTheRequesterSeeIt) {
    ClansWorld world;
    // B asked for 100 of resource 7 (request 1); A gives 30, then 90 of which 70 are still wanted.
    for (const char* value : {"30", "90"})
        ClansWorld::Expect0(world.Clans("clan-user/give-resource", Sign::Player, "A", {"player_id", "request_id"},
                                        {{"player_id", "{A}"}, {"resource_type", "1"}, {"resource_id", "7"},
                                         {"request_id", "1"}, {"value", value}}));
    // Now 30 + 70 = 100 has been given and the request is full, so even 1 more is refused, unlike
    // the 90 before, which was cut to what was still wanted.
    EXPECT_EQ(Code(world.Clans("clan-user/give-resource", Sign::Player, "A", {"player_id", "request_id"},
                               {{"player_id", "{A}"}, {"resource_type", "1"}, {"resource_id", "7"}, {"request_id", "1"},
                                {"value", "1"}})),
              servers::kNotAllowed);
    EXPECT_EQ(Code(world.Clans("clan-user/give-resource", Sign::Player, "B", {"player_id", "request_id"},
                               {{"player_id", "{B}"}, {"resource_type", "1"}, {"resource_id", "7"}, {"request_id", "1"},
                                {"value", "1"}})),
              servers::kNotAllowed);
    const Json feed = world.Clans("clan/get-timeline", Sign::Secret, "", {"player_id", "clan_id"},
                                  {{"player_id", "{A}"}, {"clan_id", "{clan1}"}, {"page", "1"}});
    // Without this flag the test would pass on a feed with no such entry, because the check inside
    // the loop would never run.
    bool seen = false;
    for (const auto& item : feed["response"]["timeline"])
        if (item["type"] == 305) {
            seen = true;
            EXPECT_EQ(item["info"]["cur_value"], 100.0);
        }
    EXPECT_TRUE(seen) << feed.dump();
    const Json check = world.Clans("clan-user/check-resource", Sign::Player, "B", {"player_id"}, {{"player_id", "{B}"}});
    // Requests are keyed by their number as text, here "1". The reference points into `check`,
    // which therefore has to outlive it.
    const Json& request = check["response"]["requests"]["1"];
    EXPECT_EQ(request["cur_value"], 100.0);
    ASSERT_EQ(request["donations"].size(), 2u);
    // The second donation is recorded with the 70 that were taken, not the 90 offered.
    EXPECT_EQ(request["donations"][1]["value"], 70.0);
    ClansWorld::Expect0(world.Clans("clan-user/grab-resources", Sign::Player, "B", {"player_id"},
                                    {{"player_id", "{B}"}, {"donations[0]", request["donations"][0]["donation_id"].get<std::string>()},
                                     {"donations[1]", request["donations"][1]["donation_id"].get<std::string>()}}));
    const Json after = world.Clans("clan-user/check-resource", Sign::Player, "B", {"player_id"}, {{"player_id", "{B}"}});
    // The request stays listed after its donations are collected; only the list of donations
    // waiting to be fetched is emptied.
    EXPECT_TRUE(after["response"]["requests"]["1"]["donations"].empty());
}

// A private clan's view carries its applicants with role 0 beside the members (the moderator's
// badge counts them); once accepted the applicant is a member, listed once.
TEST(ClansCommands, ClanViewListsApplicantsWithRoleZero) {
    ClansWorld world;
    // Maps each listed player to a role. A member without a role gets -1, which matches no
    // expected value, so a missing field fails the comparison instead of passing for an
    // applicant's 0.
    auto roles = [&] {
        std::map<std::string, int64_t> found;
        auto view = world.Clans("clan/view", Sign::Secret, "", {"id"}, {{"id", "{clan2}"}});
        EXPECT_EQ(Code(view), 0) << view.dump();
        for (const auto& member : view["response"]["clan"]["clan_members"])
            found[member.value("player_id", std::string())] = member.value("role", int64_t{-1});
        return found;
    };
    const std::string c = world.names["{C}"], d = world.names["{D}"];
    // C created the clan and has role 3; D joined a private clan and so only applied, which is
    // role 0.
    EXPECT_EQ(roles(), (std::map<std::string, int64_t>{{c, 3}, {d, 0}}));
    // An applicant was last seen when he applied, in both answers that list him.
    auto incoming = world.Clans("clan/incoming-players", Sign::Secret, "", {"clan_id", "admin_id"},
                                {{"admin_id", "{C}"}, {"clan_id", "{clan2}"}});
    // This answer is an object keyed by player id, while the clan's view below is a list that has
    // to be searched. The date equals the kit's clock, at which D applied.
    EXPECT_EQ(incoming["response"]["incoming"][d].value("last_online_date", int64_t{0}), world.time) << incoming.dump();
    auto view = world.Clans("clan/view", Sign::Secret, "", {"id"}, {{"id", "{clan2}"}});
    for (const auto& member : view["response"]["clan"]["clan_members"])
        if (member.value("player_id", std::string()) == d) {
            EXPECT_EQ(member.value("last_online_date", int64_t{0}), world.time);
        }
    ClansWorld::Expect0(world.Clans("clan-user/promote-user", Sign::Player, "C", {"clan_id", "admin_id"},
                                    {{"player_id", "{D}"}, {"admin_id", "{C}"}, {"clan_id", "{clan2}"}}));
    // Promoting an applicant accepts him, so D goes from 0 to 1, an ordinary member. A second
    // promotion would be needed to make him a moderator.
    EXPECT_EQ(roles(), (std::map<std::string, int64_t>{{c, 3}, {d, 1}}));
}

TEST(ClansCommands, ViewTellsKickedAndLeftPlayersWhatHappened) {
    ClansWorld world;
    ClansWorld::Expect0(world.Clans("clan-user/kick-user", Sign::Player, "A", {"clan_id", "admin_id"},
                                    {{"player_id", "{B}"}, {"admin_id", "{A}"}, {"clan_id", "{clan1}"}}));
    auto view = world.Clans("clan-user/view", Sign::Player, "B", {"player_id"}, {{"player_id", "{B}"}, {"cur_player_id", "{B}"}});
    ASSERT_EQ(Code(view), 0);
    // B no longer has a clan, so his own view must still say who removed him and from which clan,
    // taken from what was kept about the kick.
    EXPECT_EQ(view["response"]["state"], 1);
    EXPECT_EQ(view["response"]["kicked_by"], world.names["{A}"]);
    EXPECT_EQ(view["response"]["clan_title"], "Alpha");
    // A member cannot kick the administrator.
    ClansWorld::Expect0(world.Clans("clan-user/join-clan", Sign::Player, "E", {"player_id", "clan_id"},
                                    {{"player_id", "{E}"}, {"clan_id", "{clan1}"}, {"score", "1"}}));
    // E signs with his own key and names himself as admin_id, so the signature holds and it is his
    // role that gets him refused.
    EXPECT_EQ(Code(world.Clans("clan-user/kick-user", Sign::Player, "E", {"clan_id", "admin_id"},
                               {{"player_id", "{A}"}, {"admin_id", "{E}"}, {"clan_id", "{clan1}"}})),
              servers::kNotAllowed);
    // The administrator leaving hands the clan on.
    ClansWorld::Expect0(world.Clans("clan-user/leave-clan", Sign::Player, "A", {"player_id", "clan_id"},
                                    {{"player_id", "{A}"}, {"clan_id", "{clan1}"}}));
    // B was kicked earlier, so E is the only one left to take over and the heir is certain. Role 3
    // is the one a clan's creator has.
    EXPECT_EQ(world.db.Int("SELECT role FROM clan_users WHERE player_id = ?1", {world.names["{E}"]}), 3);
}

// A clan's code is given with it and finds it in a search, as the invite page tells friends.
TEST(ClansCommands, AClanIsFoundByItsNameOrByItsCode) {
    ClansWorld world;
    const std::string alpha = world.names["{clan1}"];
    // The id is padded with zeros to five characters, so 1 becomes "00001". An id of more than
    // five digits would make the unsigned subtraction wrap, so the test counts on a small one.
    const std::string code = std::string(5 - alpha.size(), '0') + alpha;
    const Json view = world.Clans("clan/view", Sign::Secret, "", {"id"}, {{"id", alpha}});
    ASSERT_EQ(Code(view), 0) << view.dump();
    EXPECT_EQ(view["response"]["clan"]["tag"], code);
    struct Case {
        std::string search;
        std::vector<std::string> titles;
    };
    // A part of the title is enough, and the code works with or without "#". One digit more,
    // "#000011" for clan 1, must not match by its beginning; a lone "#" must not match everything.
    const std::vector<Case> cases = {
        {"lph", {"Alpha"}},
        {code, {"Alpha"}},
        {"#" + code, {"Alpha"}},
        {"#" + code + "1", {}},  // a longer code is another clan's
        {"#", {}},
        {"0", {}},  // no clan is number 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        const Json answer = world.Clans("clan/search", Sign::None, "", {}, {{"search", c.search}, {"page", "1"}});
        ASSERT_EQ(Code(answer), 0) << answer.dump();
        std::vector<std::string> titles;
        for (const auto& clan : answer["response"]["clans"]) titles.push_back(clan["title"]);
        // Whole lists are compared, so an extra clan in the answer fails as surely as a missing
        // one.
        EXPECT_EQ(titles, c.titles);
    }
}

}  // namespace
}  // namespace servers_test

namespace servers_test {
namespace {

TEST(ClansCommands, RankingPagesCountFromOneAndPlacesFollowTheScore) {
    ClansWorld world;
    // Scores run from 1000 for c0 to 1024 for c24, all different and all above Alpha's 10 and
    // Gamma's 0, so each place is settled without a tie.
    for (int i = 0; i < 25; ++i)
        world.db.Run("INSERT INTO clans (title, score, created, country) VALUES (?1, ?2, 0, 'fr')",
                     {"c" + std::to_string(i), static_cast<double>(1000 + i)});
    // Made behind the server's back: the totals are taken again as a migration takes them.
    world.db.Run("INSERT OR REPLACE INTO country_totals SELECT country, SUM(score) FROM clans WHERE country != '' GROUP BY country");
    // Returns a copy of the response, so the pages stay usable after the answer they came from is
    // gone.
    auto page = [&](const char* number) {
        auto answer = world.Clans("clan/top", Sign::Secret, "", {"user_clan_id"}, {{"user_clan_id", "{clan1}"}, {"page", number}});
        EXPECT_EQ(Code(answer), 0) << answer.dump();
        return answer["response"];
    };
    const Json first = page("1");
    // Twenty clans fill a page: c24 down to c5 stand here, and c4 opens the second page at place
    // 21.
    ASSERT_EQ(first["clans"].size(), 20u);
    EXPECT_EQ(first["clans"].begin().value()["title"], "c24");
    EXPECT_EQ(first["clans"].begin().value()["place"], 1);
    // Page 0 is treated as the first page too, so clients counting from 0 or from 1 both see the
    // top.
    EXPECT_EQ(page("0")["clans"], first["clans"]);
    const Json second = page("2");
    ASSERT_EQ(second["clans"].size(), 7u);  // 25 + the two clans of the world
    EXPECT_EQ(second["clans"].begin().value()["place"], 21);
    // The countries' totals come with the first page: fr's 25 clans, then de's two.
    ASSERT_EQ(first["country_top"].size(), 2u);
    // The order follows the totals: 1000 to 1024 add up to 25300 for fr, against 10 for de.
    EXPECT_EQ(first["country_top"][0]["country"], "fr");
    EXPECT_FALSE(second.contains("country_top"));
    // The player's clan (score 10) comes with its own place at the end.
    EXPECT_EQ(first["user_clan"]["place"], 26);
    EXPECT_EQ(first["user_clan"]["local_place"], 1);
}

}  // namespace
}  // namespace servers_test
