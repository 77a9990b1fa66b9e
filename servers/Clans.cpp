/*
 * Serves the clan commands: creating and editing clans, joining and moderation, rankings, the
 * feed, resource gifts and battles, with all state in one SQL database. ClansCommands turns the
 * rows of Table into commands whose closures run CheckClansRequest before the handler, so a
 * handler starts after the signature check its row asks for. Membership sits in clan_users, one
 * row per player, where state 0 marks a present member. The scores in clans and country_totals are
 * sums derived from those rows, and Enter and Leave refresh them when somebody comes or goes.
 * Handlers refuse by throwing RequestError and otherwise return the Json answer.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "servers/Services.h"

namespace servers {

namespace {

// How a request is signed: None skips the signature, Secret uses the server's clan secret alone,
// and Player adds the key stored for the signing player. PlayerWhenSelf is settled per request by
// CheckClansRequest, which turns it into Player or Secret.
enum class Sig { None, Secret, Player, PlayerWhenSelf };
// These numbers are stored in clan_users.role and compared by size, so their order carries the
// permission rules: a higher number outranks a lower one. LeaveClan writes the 3 as a literal in
// its SQL, so renumbering has to reach the SQL texts too.
enum Role : int64_t { kRequest = 0, kMember = 1, kModerator = 2, kAdministrator = 3 };
// Stored in clan_users.state and sent to clients unchanged by ViewUser. The queries here spell
// kInClan as the literal 0. kNoClan is the answer for a player who has no clan_users row.
enum State : int64_t { kInClan = 0, kKicked = 1, kLeft = 2, kNoClan = 3, kDisbanded = 4 };
// The kinds of feed item, stored in messages.type and passed on unchanged by Timeline. A changed
// number would leave the stored items with their old meaning.
enum Feed : int64_t {
    kUserKicked = 302, kJoinRequest = 303, kJoinConfirmed = 304, kResourceRequest = 305, kPromoted = 309,
    kDemoted = 310, kMessage = 311, kUserLeft = 312, kNewLeader = 315,
};

constexpr size_t kPlayerIdBytes = 64;
constexpr int64_t kPageSize = 20;
constexpr int64_t kFeedPageSize = 50;
// Bounds the offset that PageOffset computes: the largest is 99999 * 50 = 4999950 for the feed, so
// the product cannot overflow.
constexpr int64_t kMaxPage = 100000;

// Pages are counted from 1 as the clients do; 0 reads as the first page too.
int64_t PageOffset(int64_t page, int64_t size) { return (page > 1 ? page - 1 : 0) * size; }
// A finite bound for scores and amounts. It leaves room for sums: a double reaches about 1.8e308,
// so adding up many values of this size still does not give infinity.
constexpr double kMaxValue = 1e300;
// Added to context.now() when a request is filed. In seconds, the unit NewbiesTop uses for its
// seven days, this is four hours.
constexpr int64_t kRequestLifetime = 14400;

// One row of the command table. The strings are held as plain pointers, so they must outlive the
// table; string literals do. The order of the signing fields matters, because their values are
// joined in that order before hashing.
struct ClanCommand {
    const char* path;
    Sig sig;
    std::vector<const char*> signing;  // the fields whose values, joined, are the signing input
    const char* signer;                // the field naming the player whose key signs (P)
    Json (*handler)(Context&, const FieldReader&);
};

// Reads a required player id and refuses an empty one. The field name can be given because the
// acting player arrives under different names: player_id, admin_id or clan[player_id].
std::string PlayerId(const FieldReader& fields, const char* name = "player_id") {
    std::string id = fields.Text(name, kPlayerIdBytes);
    if (id.empty()) throw RequestError(kMalformed, std::string("Field \"") + name + "\" is empty");
    return id;
}

// Clan ids start at 1 here, which leaves 0 free as a value that matches no clan; SearchRecommend
// and Search both use it that way.
int64_t ClanId(const FieldReader& fields, const char* name = "clan_id") { return fields.Int(name, 1, INT64_MAX); }

// A JSON object kept as text (icons, feed details); anything else reads as an empty object.
Json StoredObject(const std::string& text) {
    auto icon = ReadJson(text, 8);
    return icon && icon->is_object() ? *icon : Json::object();
}

// Strict where StoredObject is lenient: a bad icon is refused on the way in, while a bad stored
// text merely reads as an empty object. An absent icon becomes {}. What gets stored is the parsed
// object written out again, not the client's own text.
std::string IconField(const FieldReader& fields) {
    const std::string text = fields.OptionalText("clan[icon]", 1024).value_or("{}");
    auto icon = ReadJson(text, 8);
    if (!icon || !icon->is_object()) throw RequestError(kMalformed, "Field \"clan[icon]\" is not a JSON object");
    return icon->dump();
}

// An empty result means the player is not a present member of this clan. Test for that before
// reading the role, since 0 is itself a role value.
std::optional<int64_t> RoleIn(Context& context, const std::string& player, int64_t clan) {
    return context.db.Int("SELECT role FROM clan_users WHERE player_id = ?1 AND clan_id = ?2 AND state = 0", {player, clan});
}

// A player has one clan_users row, so there is at most one answer. Someone who left or was kicked
// still has a row, but with a nonzero state, and so counts as having no clan.
std::optional<int64_t> ClanOf(Context& context, const std::string& player) {
    return context.db.Int("SELECT clan_id FROM clan_users WHERE player_id = ?1 AND state = 0", {player});
}

// Administrators pass as well, since 3 is above kModerator. A player who is no member of this clan
// fails the same test with the same error.
void RequireModerator(Context& context, const std::string& player, int64_t clan) {
    const auto role = RoleIn(context, player, clan);
    if (!role || *role < kModerator) throw RequestError(kNotAllowed, "Not a moderator of the clan");
}

// The player is the one the item is about, not necessarily the one who acted: for a kick, the
// moderator's id travels in info. Timeline sorts by message id, so items show in the order they
// were inserted.
void AddFeed(Context& context, int64_t clan, const std::string& player, int64_t type, const Json& info) {
    context.db.Run("INSERT INTO messages (clan_id, player_id, type, date, info) VALUES (?1, ?2, ?3, ?4, ?5)",
                   {clan, player, type, context.now(), info.dump()});
}

// The country's total from the clans' index (it holds the scores): no scan of other countries.
void RetotalCountry(Context& context, const std::string& country) {
    // An empty country means that the clan names none; no total is kept for that group.
    if (country.empty()) return;
    // Computes the total afresh instead of adding a difference, so repeating the call does no
    // harm. COALESCE covers a country with no clans left: SUM over no rows is NULL, and the row is
    // kept with a total of 0.
    context.db.Run("INSERT OR REPLACE INTO country_totals (country, total) "
                   "SELECT ?1, COALESCE(SUM(score), 0) FROM clans WHERE country = ?1",
                   {country});
}

// An unknown clan gives the empty string, which RetotalCountry then ignores.
std::string CountryOf(Context& context, int64_t clan) {
    return context.db.Text("SELECT country FROM clans WHERE id = ?1", {clan}).value_or("");
}

// Must run after the clan_users rows have changed, because it sums what is stored at that moment.
// Applicants and former members do not count.
void RecountClan(Context& context, int64_t clan) {
    context.db.Run("UPDATE clans SET score = (SELECT COALESCE(SUM(score), 0) FROM clan_users WHERE clan_id = ?1 AND state = 0) "
                   "WHERE id = ?1",
                   {clan});
    // Comes second because the country's total is summed from clans.score, which the statement
    // above has just brought up to date.
    RetotalCountry(context, CountryOf(context, clan));
}

// Counts present members; pending join requests take no place. JoinClan and ModerateUser compare
// this number with max_users.
int64_t MemberCount(Context& context, int64_t clan) {
    return context.db.Int("SELECT COUNT(*) FROM clan_users WHERE clan_id = ?1 AND state = 0", {clan}).value_or(0);
}

// Finds the battle the clan takes part in at this moment. Both end points belong to the battle,
// and if several overlap, the one with the highest id is taken.
std::optional<int64_t> RunningBattle(Context& context, int64_t clan) {
    return context.db.Int(
        "SELECT b.id FROM battles b JOIN battle_clans c ON c.battle_id = b.id WHERE c.clan_id = ?1 AND b.start_date <= ?2 "
        "AND ?2 <= b.end_date ORDER BY b.id DESC LIMIT 1",
        {clan, context.now()});
}

// MemberJson reads these columns by position, so a change in their order must be made there too.
// The text ends without a WHERE so that callers can append their own.
const char* const kMemberColumns =
    "SELECT player_id, clan_id, role, score, joined, online, accept_pushes, donations_given, donations_requested "
    "FROM clan_users";

// Builds the answer for one member from a row of kMemberColumns. The running battle is passed in
// rather than looked up, so that a list of members needs that query just once.
Json MemberJson(Context& context, const Row& row, std::optional<int64_t> battle) {
    Json member{{"player_id", row.Text(0)},
                {"clan_id", std::to_string(row.Int(1))},
                {"role", row.Int(2)},
                {"last_online_date", row.Int(5)},
                {"date_clan_join", row.Int(4)},
                {"score", row.Real(3)},
                {"donation_count", row.Int(7)},
                {"donations_given", row.Int(7)},
                {"donations_requested", row.Int(8)},
                {"accept_pushes", row.Int(6) != 0}};
    if (battle) {
        member["battle_id"] = *battle;
        // A member without a battle_users row has not scored in this battle yet: he is shown as
        // starting from his current score with 0 battle points. If a row exists, the callback
        // replaces both values.
        double start = row.Real(3), score = 0;
        context.db.Run("SELECT start_score, score FROM battle_users WHERE battle_id = ?1 AND player_id = ?2",
                       {*battle, row.Text(0)}, [&](const Row& b) {
                           start = b.Real(0);
                           score = b.Real(1);
                       });
        member["battle_start_score"] = start;
        member["battle_score"] = score;
    }
    return member;
}

// Gives nothing for a player outside clans; ViewUser takes that as the sign to describe how he
// left.
std::optional<Json> MemberOf(Context& context, const std::string& player) {
    std::optional<Json> result;
    const auto clan = ClanOf(context, player);
    if (!clan) return std::nullopt;
    const auto battle = RunningBattle(context, *clan);
    context.db.Run(std::string(kMemberColumns) + " WHERE player_id = ?1 AND state = 0", {player},
                   [&](const Row& row) { result = MemberJson(context, row, battle); });
    return result;
}

// columns: id, title, description, is_public, icon, country, join_requirement, score, max_users, created, old_place
const char* const kClanColumns =
    "SELECT id, title, description, is_public, icon, country, join_requirement, score, max_users, created, old_place "
    "FROM clans";

// A clan's short code: its id, five digits at least, so that the code alone is a long enough
// search text (the client asks for 3 characters).
std::string ClanTag(int64_t id) {
    // Example: id 42 gives "00042", and id 1234567 stays as it is. Search turns such a code back
    // into the id, where the leading zeros have no effect.
    std::string digits = std::to_string(id);
    // The size test must come before the subtraction: both sides are unsigned, so 5 - 7 would wrap
    // to a huge count instead of becoming negative.
    return std::string(digits.size() < 5 ? 5 - digits.size() : 0, '0') + digits;
}

// Builds a clan's answer from a row of kClanColumns, read by position. A caller that already knows
// the world place passes it and saves two counts; otherwise it is computed here. The further
// queries run while the caller's own query is still walking its rows.
Json ClanJson(Context& context, const Row& row, std::optional<int64_t> place, bool members) {
    const int64_t id = row.Int(0);
    const double score = row.Real(7);
    const std::string country = row.Text(5);
    // Two index ranges each (higher scores, then equal scores with lower ids): a place costs its
    // rank in index steps, never a scan of the table.
    if (!place)
        place = 1 + context.db.Int("SELECT COUNT(*) FROM clans WHERE score > ?1", {score}).value_or(0) +
                context.db.Int("SELECT COUNT(*) FROM clans WHERE score = ?1 AND id < ?2", {score, id}).value_or(0);
    // The place within the country, with ties going to the lower id, just as the lists sort by
    // "score DESC, id". Example: two clans of the country score higher and one with a lower id has
    // the same score, so the place is 1 + 2 + 1 = 4.
    const int64_t localPlace =
        1 + context.db.Int("SELECT COUNT(*) FROM clans WHERE country = ?2 AND score > ?1", {score, country}).value_or(0) +
        context.db.Int("SELECT COUNT(*) FROM clans WHERE country = ?3 AND score = ?1 AND id < ?2", {score, id, country})
            .value_or(0);
    Json clan{{"id", std::to_string(id)},
              {"title", row.Text(1)},
              {"description", row.Text(2)},
              {"amount_users", MemberCount(context, id)},
              {"max_users", row.Int(8)},
              {"is_public", row.Int(3) != 0},
              {"score", score},
              {"place", *place},
              {"old_place", row.Int(10)},
              {"local_place", localPlace},
              {"created", row.Int(9)},
              {"join_requirement", row.Real(6)},
              {"country", country},
              {"tag", ClanTag(id)},
              {"icon", StoredObject(row.Text(4))}};
    if (members) {
        Json list = Json::array();
        // Looked up once for the clan and shared by the members below.
        const auto battle = RunningBattle(context, id);
        context.db.Run(std::string(kMemberColumns) + " WHERE clan_id = ?1 AND state = 0 ORDER BY score DESC, player_id",
                       {id}, [&](const Row& member) { list.push_back(MemberJson(context, member, battle)); });
        // Pending applicants ride along with role 0: the clients count a moderator's badge from them.
        context.db.Run("SELECT player_id, score, time FROM join_requests WHERE clan_id = ?1 ORDER BY time, player_id", {id},
                       [&](const Row& applicant) {
                           // An applicant has fewer keys than a member, and both of his dates are
                           // the time of his request. He is not part of amount_users, so
                           // clan_members can be longer than that number says.
                           list.push_back(Json{{"player_id", applicant.Text(0)}, {"clan_id", std::to_string(id)},
                                               {"role", kRequest}, {"score", applicant.Real(1)},
                                               {"date_clan_join", applicant.Int(2)}, {"last_online_date", applicant.Int(2)}});
                       });
        clan["clan_members"] = std::move(list);
    }
    return clan;
}

// The callback runs at most once, as the id picks a single clan; without a row the result stays
// empty and the caller decides what that means.
std::optional<Json> FindClan(Context& context, int64_t id, bool members) {
    std::optional<Json> clan;
    context.db.Run(std::string(kClanColumns) + " WHERE id = ?1", {id},
                   [&](const Row& row) { clan = ClanJson(context, row, std::nullopt, members); });
    return clan;
}

// Also serves as a plain existence test: several handlers call it and drop the result, so that an
// unknown clan is reported as kNotFound before permissions are looked at.
Json RequireClan(Context& context, int64_t id, bool members) {
    auto clan = FindClan(context, id, members);
    if (!clan) throw RequestError(kNotFound, "Unknown clan");
    return *clan;
}

// The editable part of a clan, shared by CreateClan and UpdateClan so that both apply the same
// limits and defaults.
struct ClanEditFields {
    std::string title, description, icon, country;
    int64_t isPublic = 1;
    double joinRequirement = 0;
};

// Optional fields that are absent take the defaults here. UpdateClan writes the whole set back, so
// leaving out the description in an update clears it rather than keeping the old one.
ClanEditFields ReadClanEdit(const FieldReader& fields) {
    ClanEditFields edit;
    edit.title = fields.Text("clan[title]", 96);
    if (edit.title.empty()) throw RequestError(kMalformed, "Field \"clan[title]\" is empty");
    edit.description = fields.OptionalText("clan[description]", 1024).value_or("");
    edit.isPublic = fields.OptionalInt("clan[is_public]", 0, 1).value_or(1);
    edit.icon = IconField(fields);
    edit.country = fields.OptionalText("clan[country]", 16).value_or("");
    edit.joinRequirement = fields.OptionalNumber("clan[join_requirement]", 0, kMaxValue).value_or(0);
    return edit;
}

// The score from the player's own record, not from his clan row. A player without a record counts
// as 0.
double PlayerScore(Context& context, const std::string& player) {
    double score = 0;
    context.db.Run("SELECT score FROM players WHERE id = ?1", {player}, [&](const Row& row) { score = row.Real(0); });
    return score;
}

// Puts the player into the clan (a row per player: joining moves it).
void Enter(Context& context, const std::string& player, int64_t clan, int64_t role, double score) {
    // The upsert reuses the player's row, if he has one, in whatever state it is. Columns not
    // named in the update, such as accept_pushes and the donation counters, carry over from
    // earlier clans. read_message goes back to 0, so the new clan's feed starts out unread. The
    // old clan is not recounted here, so callers must make sure that the player is in no clan.
    context.db.Run(
        "INSERT INTO clan_users (player_id, clan_id, role, score, joined, online, state) VALUES (?1, ?2, ?3, ?4, ?5, ?5, 0) "
        "ON CONFLICT (player_id) DO UPDATE SET clan_id = ?2, role = ?3, score = ?4, joined = ?5, online = ?5, state = 0, "
        "kicked_by = NULL, read_message = 0",
        {player, clan, role, score, context.now()});
    // Withdraws his requests to all clans, not just this one. ModerateUser relies on this: it
    // accepts an applicant without asking whether he has joined elsewhere meanwhile, since a
    // player who entered a clan has no requests left.
    context.db.Run("DELETE FROM join_requests WHERE player_id = ?1", {player});
    // Someone who joins during a battle starts it from the score he arrives with, so earlier
    // points do not count. OR IGNORE keeps an existing row, so leaving and coming back does not
    // reset his start.
    if (const auto battle = RunningBattle(context, clan))
        context.db.Run("INSERT OR IGNORE INTO battle_users (battle_id, player_id, clan_id, start_score, score) "
                       "VALUES (?1, ?2, ?3, ?4, 0)",
                       {*battle, player, clan, score});
    // Last, so that the sum includes the row written above.
    RecountClan(context, clan);
}

// Takes the player out of its clan with the state it leaves in.
void Leave(Context& context, const std::string& player, int64_t clan, int64_t state, const std::string& by) {
    // The title and icon are copied into the player's row because the clan itself may be gone when
    // ViewUser tells him what happened. Leave must therefore run before the clan's row is deleted.
    std::string title, icon;
    context.db.Run("SELECT title, icon FROM clans WHERE id = ?1", {clan}, [&](const Row& row) {
        title = row.Text(0);
        icon = row.Text(1);
    });
    // The row is kept, with no clan and role 0, as the record of how he left. An empty "by" is
    // stored as NULL, which stands for a departure nobody else caused.
    context.db.Run(
        "UPDATE clan_users SET state = ?2, clan_id = NULL, role = 0, last_clan_title = ?3, last_clan_icon = ?4, "
        "kicked_by = ?5 WHERE player_id = ?1",
        {player, state, title, icon, by.empty() ? DbValue(nullptr) : DbValue(by)});
    // With clan_id cleared, the member no longer matches the sum, so the clan and its country lose
    // his score here.
    RecountClan(context, clan);
}

// Leaves clan_users alone, so the members must have been taken out first; both callers see to
// that.
void DeleteClanRows(Context& context, int64_t clan) {
    // Read before the deletions: afterwards the clan's row is gone and its country could not be
    // found for the new total.
    const std::string country = CountryOf(context, clan);
    for (const char* sql : {"DELETE FROM join_requests WHERE clan_id = ?1", "DELETE FROM messages WHERE clan_id = ?1",
                            "DELETE FROM resource_requests WHERE clan_id = ?1", "DELETE FROM clans WHERE id = ?1"})
        context.db.Run(sql, {clan});
    RetotalCountry(context, country);
}

// --- the commands ---

Json CreateClan(Context& context, const FieldReader& fields) {
    // All fields are read and checked before the database is touched, so a malformed request
    // leaves nothing behind.
    const std::string admin = PlayerId(fields, "clan[player_id]");
    const auto edit = ReadClanEdit(fields);
    if (ClanOf(context, admin)) throw RequestError(kNotAllowed, "The player is in a clan already");
    // max_users is not in the column list, so the table's own default decides it. The score is
    // filled in by Enter through RecountClan.
    context.db.Run(
        "INSERT INTO clans (title, description, is_public, icon, country, join_requirement, created) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        {edit.title, edit.description, edit.isPublic, edit.icon, edit.country, edit.joinRequirement, context.now()});
    // Must be read before Enter, which inserts rows of its own and could change the last id.
    const int64_t clan = context.db.LastInsertId();
    // The founder enters like a later member would, but as administrator, with the score from his
    // player record. This also gives the clan its first score and its country a new total.
    Enter(context, admin, clan, kAdministrator, PlayerScore(context, admin));
    return RequireClan(context, clan, true);
}

Json UpdateClan(Context& context, const FieldReader& fields) {
    const std::string admin = PlayerId(fields, "admin_id");
    const int64_t clan = ClanId(fields, "clan[id]");
    const auto edit = ReadClanEdit(fields);
    // Checked before the permission, so that an unknown clan is reported as not found rather than
    // as not allowed.
    RequireClan(context, clan, false);
    RequireModerator(context, admin, clan);
    // Taken before the update overwrites it. When a clan moves to another country both totals
    // change: the old one loses the clan's score and the new one gains it.
    const std::string oldCountry = CountryOf(context, clan);
    context.db.Run(
        "UPDATE clans SET title = ?2, description = ?3, is_public = ?4, icon = ?5, country = ?6, join_requirement = ?7 "
        "WHERE id = ?1",
        {clan, edit.title, edit.description, edit.isPublic, edit.icon, edit.country, edit.joinRequirement});
    RetotalCountry(context, oldCountry);
    RetotalCountry(context, edit.country);
    return Json{{"successful", true}, {"updated_clan", RequireClan(context, clan, true)}};
}

Json DeleteClan(Context& context, const FieldReader& fields) {
    const int64_t clan = ClanId(fields);
    const std::string admin = PlayerId(fields, "admin_id");
    RequireClan(context, clan, false);
    const auto role = RoleIn(context, admin, clan);
    // Stricter than RequireModerator: a moderator may edit the clan but not delete it.
    if (!role || *role != kAdministrator) throw RequestError(kNotAllowed, "Only the administrator deletes the clan");
    // The ids are collected first because Leave rewrites the very rows this query selects.
    std::vector<std::string> members;
    context.db.Run("SELECT player_id FROM clan_users WHERE clan_id = ?1 AND state = 0", {clan},
                   [&](const Row& row) { members.push_back(row.Text(0)); });
    // The administrator is marked as having left, the others as disbanded, and ViewUser shows them
    // different details. This loop has to finish before DeleteClanRows, because Leave still reads
    // the clan's title and icon.
    for (const auto& member : members) Leave(context, member, clan, member == admin ? kLeft : kDisbanded, admin);
    DeleteClanRows(context, clan);
    return Json{{"successful", true}};
}

Json AcceptPushes(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    const int64_t accept = fields.Int("accept", 0, 1);
    // The setting belongs to the player's row, not to the membership, so it lasts through a change
    // of clan. A player without a row changes nothing and gets the same answer.
    context.db.Run("UPDATE clan_users SET accept_pushes = ?2 WHERE player_id = ?1", {player, accept});
    return Json{{"sent_successful", true}};
}

// An empty value counts as absent; anything else is read again as a number, with the lower bound
// of 1 that clan ids have.
std::optional<int64_t> UserClanField(const FieldReader& fields) {
    const std::string text = fields.OptionalText("user_clan_id", 32).value_or("");
    if (text.empty()) return std::nullopt;
    return fields.Int("user_clan_id", 1, INT64_MAX);
}

// Shared by the three rankings. The condition must number its placeholders from ?1 in the order of
// params, because the paging values are appended behind them.
Json Top(Context& context, const FieldReader& fields, const std::string& where, std::vector<DbValue> params,
         const char* order) {
    const auto userClan = UserClanField(fields);
    const int64_t page = fields.OptionalInt("page", 0, kMaxPage).value_or(0);
    Json clans = Json::object();
    // Starts as the number of clans on earlier pages and is raised before each row is used.
    // Example: page 3 starts at 40, so its first clan gets place 41.
    int64_t place = PageOffset(page, kPageSize);
    params.push_back(kPageSize);
    params.push_back(place);
    // Example: LocalTop brings one parameter, so the text becomes " LIMIT ?2 OFFSET ?3"; WorldTop
    // brings none and gets ?1 and ?2.
    const std::string limits = " LIMIT ?" + std::to_string(params.size() - 1) + " OFFSET ?" + std::to_string(params.size());
    context.db.Run(std::string(kClanColumns) + where + " ORDER BY " + order + limits, params, [&](const Row& row) {
        ++place;
        // Without a condition the position in the list is the world place, provided the order is
        // the one ClanJson counts by. In a filtered list the position says nothing about the world
        // place, so ClanJson computes it.
        clans[std::to_string(row.Int(0))] = ClanJson(context, row, where.empty() ? std::optional<int64_t>(place) : std::nullopt, false);
    });
    Json answer{{"clans", std::move(clans)}};
    // A user clan that does not exist is left out of the answer; the ranking itself is still worth
    // sending.
    if (userClan)
        if (auto clan = FindClan(context, *userClan, false)) answer["user_clan"] = std::move(*clan);
    return answer;
}

Json WorldTop(Context& context, const FieldReader& fields) {
    Json answer = Top(context, fields, "", {}, "score DESC, id");
    // Pages 0 and 1 both mean the first page, as in PageOffset. Later pages leave the country
    // ranking out.
    if (fields.OptionalInt("page", 0, kMaxPage).value_or(0) <= 1) {
        Json countries = Json::array();
        context.db.Run("SELECT country, total FROM country_totals ORDER BY total DESC, country LIMIT 10", {},
                       [&](const Row& row) { countries.push_back(Json{{"country", row.Text(0)}, {"total", row.Real(1)}}); });
        answer["country_top"] = std::move(countries);
    }
    return answer;
}

Json LocalTop(Context& context, const FieldReader& fields) {
    // Without a country this matches the clans that name none, since those are stored with an
    // empty string. It does not mean all countries, unlike in the searches below.
    const std::string country = fields.OptionalText("country", 16).value_or("");
    return Top(context, fields, " WHERE country = ?1", {country}, "score DESC, id");
}

Json NewbiesTop(Context& context, const FieldReader& fields) {
    // Clans created in the last 7 * 86400 = 604800 seconds, newest first. The place in each entry
    // is still the world place, not the position in this list.
    return Top(context, fields, " WHERE created >= ?1", {context.now() - 7 * 86400}, "created DESC, id");
}

// An array, so the order of the query is kept. The statement must select kClanColumns, because
// ClanJson reads the row by position.
Json ClanList(Context& context, const std::string& sql, const std::vector<DbValue>& params) {
    Json clans = Json::array();
    context.db.Run(sql, params, [&](const Row& row) { clans.push_back(ClanJson(context, row, std::nullopt, false)); });
    return clans;
}

// Both spellings switch the country filter off; the callers then pass an empty string, for which
// the SQL condition is true for each row.
bool AnyCountry(const std::string& country) { return country.empty() || country == "any"; }

Json SearchRecommend(Context& context, const FieldReader& fields) {
    const std::string country = fields.OptionalText("country", 16).value_or("");
    fields.OptionalText("curuser_id", kPlayerIdBytes);
    const double score = fields.OptionalNumber("score", -kMaxValue, kMaxValue).value_or(0);
    // An absent clan becomes 0, which excludes nothing since ids start at 1.
    const int64_t own = fields.OptionalInt("clan_id", 1, INT64_MAX).value_or(0);
    // An absent score was read as 0 above, so clans that demand more than 0 are not recommended
    // then. Search treats a missing score differently and drops the condition.
    const std::string sql = std::string(kClanColumns) +
                            " WHERE is_public = 1 AND join_requirement <= ?1 AND id != ?2 AND (?3 = '' OR country = ?3) "
                            "ORDER BY score DESC, id LIMIT 20";
    return Json{{"clans", ClanList(context, sql, {score, own, AnyCountry(country) ? std::string() : country})}};
}

// Makes a "contains" pattern in which the user's own wildcards are plain characters. Example:
// 50%_a becomes %50\%\_a%. The backslash must match the ESCAPE character in the query of Search.
// An empty text gives %%, which matches any title.
std::string LikePattern(const std::string& text) {
    std::string pattern = "%";
    for (char c : text) {
        if (c == '%' || c == '_' || c == '\\') pattern.push_back('\\');
        pattern.push_back(c);
    }
    return pattern + "%";
}

Json Search(Context& context, const FieldReader& fields) {
    const std::string search = fields.OptionalText("search", 96).value_or("");
    const std::string country = fields.OptionalText("country", 16).value_or("");
    const int64_t publicOnly = fields.OptionalInt("public", 0, 1).value_or(0);
    // Stays optional so that "no score" can reach the query as NULL, which switches the
    // requirement condition off.
    const auto score = fields.OptionalNumber("score", -kMaxValue, kMaxValue);
    const int64_t page = fields.OptionalInt("page", 0, kMaxPage).value_or(0);
    // The name holds the text, or the text is the clan's code (with or without its "#").
    const std::string code = !search.empty() && search[0] == '#' ? search.substr(1) : search;
    int64_t codeId = 0;
    // Example: "#00042" and "42" both give 42. At most 18 digits are accepted because such a
    // number fits in 64 bits, so stoll cannot fail. Any other text leaves codeId at 0, which
    // matches no clan, and the title alone decides.
    if (!code.empty() && code.size() <= 18 && code.find_first_not_of("0123456789") == std::string::npos) codeId = std::stoll(code);
    const std::string sql = std::string(kClanColumns) +
                            " WHERE (title LIKE ?1 ESCAPE '\\' OR id = ?7) AND (?2 = '' OR country = ?2) AND (?3 = 0 OR is_public = 1) "
                            "AND (?4 IS NULL OR join_requirement <= ?4) ORDER BY score DESC, id LIMIT ?5 OFFSET ?6";
    // The order of these values is that of the placeholders ?1 to ?7. The title is matched with
    // the search text as typed, including a leading "#"; the code without it is used for the id
    // alone.
    return Json{{"clans", ClanList(context, sql,
                                   {LikePattern(search), AnyCountry(country) ? std::string() : country, publicOnly,
                                    score ? DbValue(*score) : DbValue(nullptr), kPageSize, PageOffset(page, kPageSize),
                                    codeId})}};
}

Json ViewClan(Context& context, const FieldReader& fields) {
    return Json{{"clan", RequireClan(context, fields.Int("id", 1, INT64_MAX), true)}};
}

Json IncomingPlayers(Context& context, const FieldReader& fields) {
    const std::string admin = PlayerId(fields, "admin_id");
    const int64_t clan = ClanId(fields);
    RequireClan(context, clan, false);
    // Who has applied is shown to moderators and administrators, not to ordinary members.
    RequireModerator(context, admin, clan);
    Json incoming = Json::object();
    context.db.Run("SELECT player_id, score, time FROM join_requests WHERE clan_id = ?1 ORDER BY time, player_id", {clan},
                   [&](const Row& row) {
                       incoming[row.Text(0)] = Json{{"player_id", row.Text(0)}, {"clan_id", std::to_string(clan)},
                                                    {"role", kRequest},         {"score", row.Real(1)},
                                                    {"date_clan_join", row.Int(2)},
                                                    // an applicant was last seen when he applied
                                                    {"last_online_date", row.Int(2)}};
                   });
    return Json{{"incoming", std::move(incoming)}};
}

Json PlayersClans(Context& context, const FieldReader& fields) {
    Json clans = Json::array();
    Json relations = Json::object();
    // Maps a clan id to its position in the clans array, so that a clan shared by several players
    // is listed once. Example: two players in clan 7 and one in clan 9 give clans [7, 9] and the
    // relations 0, 0 and 1.
    std::map<int64_t, size_t> index;
    for (const auto& player : fields.List("ids", 200, kPlayerIdBytes)) {
        const auto clan = ClanOf(context, player);
        // A player without a clan simply has no entry in relations.
        if (!clan) continue;
        auto it = index.find(*clan);
        if (it == index.end()) {
            context.db.Run("SELECT title, icon FROM clans WHERE id = ?1", {*clan}, [&](const Row& row) {
                clans.push_back(Json{{"clan_id", std::to_string(*clan)}, {"title", row.Text(0)}, {"icon", StoredObject(row.Text(1))}});
            });
            // The clan was pushed just above, so its position is the last one, size - 1.
            it = index.emplace(*clan, clans.size() - 1).first;
        }
        relations[player] = it->second;
    }
    return Json{{"clans", std::move(clans)}, {"relations", std::move(relations)}};
}

// The same test as elsewhere but with its own error code, kStaleClanState instead of kNotAllowed,
// so the caller can tell an outdated idea of his clan from a missing permission.
void RequireMemberOrStale(Context& context, const std::string& player, int64_t clan) {
    if (!RoleIn(context, player, clan)) throw RequestError(kStaleClanState, "The player is not in this clan");
}

Json Timeline(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    const int64_t clan = ClanId(fields);
    const int64_t page = fields.OptionalInt("page", 0, kMaxPage).value_or(0);
    RequireMemberOrStale(context, player, clan);
    Json timeline = Json::array();
    // The highest message id on this page; it stays 0 when the page is empty.
    int64_t newest = 0;
    context.db.Run("SELECT id, player_id, date, type, info FROM messages WHERE clan_id = ?1 ORDER BY id DESC LIMIT ?2 OFFSET ?3",
                   {clan, kFeedPageSize, PageOffset(page, kFeedPageSize)}, [&](const Row& row) {
                       newest = std::max(newest, row.Int(0));
                       // The stored details of a resource request keep the cur_value of 0 they
                       // were written with. The present amount is read from resource_requests
                       // instead, using the request id that RequestResource stored as text. If
                       // that request is gone, the stored value stays.
                       Json info = StoredObject(row.Text(4));
                       // A request's item shows what has been given so far.
                       if (row.Int(3) == kResourceRequest && info.contains("request_id") && info["request_id"].is_string())
                           context.db.Run("SELECT cur_value FROM resource_requests WHERE id = ?1",
                                          {static_cast<int64_t>(std::strtoll(info["request_id"].get<std::string>().c_str(), nullptr, 10))},
                                          [&](const Row& request) { info["cur_value"] = request.Real(0); });
                       timeline.push_back(Json{{"id", row.Int(0)},
                                               {"player_id", row.Text(1)},
                                               {"date", row.Int(2)},
                                               {"type", row.Int(3)},
                                               {"info", std::move(info)}});
                   });
    // Reading the first page marks the feed as read up to its newest item, and MainInfo counts the
    // ids above that mark. MAX keeps the mark from moving back, for instance when the page is
    // empty and newest is 0.
    if (page <= 1)
        context.db.Run("UPDATE clan_users SET read_message = MAX(read_message, ?2), online = ?3 WHERE player_id = ?1",
                       {player, newest, context.now()});
    return Json{{"timeline", std::move(timeline)}};
}

Json SendMessage(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    const std::string message = fields.Text("message", 2048);
    if (message.empty()) throw RequestError(kMalformed, "Field \"message\" is empty");
    // The clan comes from the player's own row, not from the request, so a message can only land
    // in the clan he is in.
    const auto clan = ClanOf(context, player);
    if (!clan) throw RequestError(kStaleClanState, "The player is not in a clan");
    AddFeed(context, *clan, player, kMessage, Json{{"message", message}});
    return Json{{"sent_successful", true}};
}

Json RequestResource(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    const int64_t type = fields.Int("resource_type", 0, 1000000);
    const int64_t resource = fields.Int("resource_id", 0, INT64_MAX);
    const double value = fields.Number("value", 0, kMaxValue);
    // Zero lies within the range given to the reader and is refused here. Written as a negated
    // comparison, the test also catches a NaN, for which value <= 0 would be false.
    if (!(value > 0)) throw RequestError(kMalformed, "Field \"value\" is not positive");
    const auto clan = ClanOf(context, player);
    if (!clan) throw RequestError(kNotAllowed, "The player is not in a clan");
    context.db.Run(
        "INSERT INTO resource_requests (clan_id, requester_id, resource_type, resource_id, value, created, expires) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
        {*clan, player, type, resource, value, context.now(), context.now() + kRequestLifetime});
    // Read at once, since AddFeed below inserts a row of its own and the last id would then be the
    // feed item's.
    const int64_t request = context.db.LastInsertId();
    // Counts the requests made, not the amount asked for.
    context.db.Run("UPDATE clan_users SET donations_requested = donations_requested + 1 WHERE player_id = ?1", {player});
    // request_id is written as text because Timeline looks up the present amount only if it finds
    // a string there.
    AddFeed(context, *clan, player, kResourceRequest,
            Json{{"request_id", std::to_string(request)}, {"resource_type", type}, {"resource_id", resource},
                 {"value", value}, {"cur_value", 0}});
    return Json{{"requested", true}};
}

Json GiveResource(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    fields.Int("resource_type", 0, 1000000);
    fields.Int("resource_id", 0, INT64_MAX);
    const int64_t request = fields.Int("request_id", 1, INT64_MAX);
    const double value = fields.Number("value", 0, kMaxValue);
    if (!(value > 0)) throw RequestError(kMalformed, "Field \"value\" is not positive");
    // Doubles as the sign that the request was found: it stays empty if the callback did not run.
    std::optional<std::string> requester;
    int64_t clan = 0, expires = 0;
    double wanted = 0, collected = 0;
    context.db.Run("SELECT requester_id, clan_id, value, cur_value, expires FROM resource_requests WHERE id = ?1", {request},
                   [&](const Row& row) {
                       requester = row.Text(0);
                       clan = row.Int(1);
                       wanted = row.Real(2);
                       collected = row.Real(3);
                       expires = row.Int(4);
                   });
    if (!requester) throw RequestError(kNotFound, "Unknown request");
    if (*requester == player) throw RequestError(kNotAllowed, "A request is not filled by its own player");
    // The giver must be in the clan the request was filed in; the clan stored with the request
    // decides, even if the requester has moved on since.
    if (!RoleIn(context, player, clan)) throw RequestError(kNotAllowed, "The request is of another clan");
    // A request is still open in the very second it expires, and closes early once the full amount
    // is there.
    if (expires < context.now() || collected >= wanted) throw RequestError(kNotAllowed, "The request is closed");
    // Gives no more than is still missing. Example: 100 wanted, 80 collected and 50 offered give
    // 20, and the request then stands at 100. The checks above make sure that the result is above
    // zero.
    const double given = std::min(value, wanted - collected);
    collected += given;
    context.db.Run("UPDATE resource_requests SET cur_value = ?2 WHERE id = ?1", {request, collected});
    context.db.Run("INSERT INTO donations (request_id, giver_id, receiver_id, value, time) VALUES (?1, ?2, ?3, ?4, ?5)",
                   {request, player, *requester, given, context.now()});
    context.db.Run("UPDATE clan_users SET donations_given = donations_given + 1 WHERE player_id = ?1", {player});
    // Counted after the insert, so it includes this gift: the first one answers with part 1.
    const int64_t part = context.db.Int("SELECT COUNT(*) FROM donations WHERE request_id = ?1", {request}).value_or(0);
    return Json{{"resource_collected", collected}, {"part", part}};
}

Json CheckResources(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    Json requests = Json::object();
    // Lists the player's requests whether open or expired, and also those filed in an earlier clan
    // that still exists, because the condition is on the requester alone.
    context.db.Run(
        "SELECT id, requester_id, clan_id, resource_type, resource_id, cur_value, value, expires FROM resource_requests "
        "WHERE requester_id = ?1 ORDER BY id",
        {player}, [&](const Row& row) {
            Json donations = Json::array();
            // Gifts already grabbed are left out, which is why grab_time can be a fixed 0. The
            // donation_id given here is what GrabResources expects back.
            context.db.Run("SELECT id, giver_id, value FROM donations WHERE request_id = ?1 AND grabbed = 0 ORDER BY id",
                           {row.Int(0)}, [&](const Row& d) {
                               donations.push_back(Json{{"donation_id", std::to_string(d.Int(0))},
                                                        {"player_id", d.Text(1)},
                                                        {"value", d.Real(2)},
                                                        {"resource_type", row.Int(3)},
                                                        {"resource_id", row.Int(4)},
                                                        {"grab_time", 0}});
                           });
            // expires_in carries the stored expires value unchanged, which is the moment of
            // expiry.
            requests[std::to_string(row.Int(0))] = Json{{"request_id", std::to_string(row.Int(0))},
                                                        {"requester_id", row.Text(1)},
                                                        {"clan_id", std::to_string(row.Int(2))},
                                                        {"resource_id", row.Int(4)},
                                                        {"cur_value", row.Real(5)},
                                                        {"value", row.Real(6)},
                                                        {"expires_in", row.Int(7)},
                                                        {"donations", std::move(donations)}};
        });
    return Json{{"requests", std::move(requests)}};
}

Json GrabResources(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    for (const auto& id : fields.List("donations", 500, 32)) {
        int64_t donation = 0;
        // stoll throws for a text without a number and for one out of range. Both are turned into
        // the error for a malformed request.
        try {
            donation = std::stoll(id);
        } catch (...) {
            throw RequestError(kMalformed, "A donation id is not a number");
        }
        // The receiver in the condition limits the grab to the player's own gifts. An id that
        // belongs to someone else matches no row and passes without an error, and repeating a grab
        // changes nothing.
        context.db.Run("UPDATE donations SET grabbed = 1 WHERE id = ?1 AND receiver_id = ?2", {donation, player});
    }
    return Json{{"grabbed", true}};
}

Json MainInfo(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    fields.OptionalInt("with_top_reward", 0, 1);
    int64_t lastEntry = 0, read = 0;
    // Read before the update further down replaces last_entry with the present time; the answer
    // tells the client about the previous visit.
    context.db.Run("SELECT last_entry, read_message FROM clan_users WHERE player_id = ?1", {player}, [&](const Row& row) {
        lastEntry = row.Int(0);
        read = row.Int(1);
    });
    const auto clan = ClanOf(context, player);
    const int64_t unread =
        clan ? context.db.Int("SELECT COUNT(*) FROM messages WHERE clan_id = ?1 AND id > ?2", {*clan, read}).value_or(0) : 0;
    const int64_t donations =
        context.db.Int("SELECT COUNT(*) FROM donations WHERE receiver_id = ?1 AND grabbed = 0", {player}).value_or(0);
    // Looks for battles still to come. One that has already started shows up as have_battle
    // instead, if the clan takes part in it.
    const auto next = context.db.Int("SELECT MIN(start_date) FROM battles WHERE start_date > ?1", {context.now()});
    Json given = Json::array();
    // DISTINCT because one player may give to the same request several times. The join drops gifts
    // whose request was deleted along with its clan.
    context.db.Run("SELECT DISTINCT d.request_id FROM donations d JOIN resource_requests r ON r.id = d.request_id "
                   "WHERE d.giver_id = ?1 ORDER BY d.request_id",
                   {player}, [&](const Row& row) { given.push_back(row.Int(0)); });
    context.db.Run("UPDATE clan_users SET last_entry = ?2, online = ?2 WHERE player_id = ?1", {player, context.now()});
    return Json{{"last_entry", lastEntry},
                {"unread", unread},
                {"amount_donations", donations},
                {"next_battle_time", next.value_or(-1)},
                {"have_battle", clan && RunningBattle(context, *clan).has_value()},
                {"given_resources", std::move(given)},
                {"events", Json::object()}};
}

Json UpdateScore(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    const int64_t clan = ClanId(fields);
    const double score = fields.Number("score", -kMaxValue, kMaxValue);
    // A player who is not in the clan gets an ordinary answer saying that nothing was updated, not
    // an error.
    if (!RoleIn(context, player, clan)) return Json{{"score_updated", false}, {"clan_score", 0}};
    // The score before this report, needed below as the starting point if the player has no row in
    // the battle yet. It must be read before the update overwrites it.
    double old = 0;
    context.db.Run("SELECT score FROM clan_users WHERE player_id = ?1", {player}, [&](const Row& row) { old = row.Real(0); });
    context.db.Run("UPDATE clan_users SET score = ?2, online = ?3 WHERE player_id = ?1", {player, score, context.now()});
    RecountClan(context, clan);
    if (const auto battle = RunningBattle(context, clan)) {
        // Normally the row exists from joining or from an earlier report and is kept. It is
        // missing, for example, when the battle began after the player had joined.
        context.db.Run("INSERT OR IGNORE INTO battle_users (battle_id, player_id, clan_id, start_score, score) "
                       "VALUES (?1, ?2, ?3, ?4, 0)",
                       {*battle, player, clan, old});
        // Battle points are the gain since the start and do not fall below 0. Example: with a
        // start of 100, a report of 130 gives 30, and a later report of 90 gives 0.
        context.db.Run("UPDATE battle_users SET score = MAX(0, ?3 - start_score) WHERE battle_id = ?1 AND player_id = ?2",
                       {*battle, player, score});
        // Sums the members' battle points, so it must follow the update of the player's own row.
        context.db.Run("UPDATE battle_clans SET score = (SELECT COALESCE(SUM(score), 0) FROM battle_users WHERE battle_id = ?1 "
                       "AND clan_id = ?2), time_upd = ?3 WHERE battle_id = ?1 AND clan_id = ?2",
                       {*battle, clan, context.now()});
    }
    // Read after RecountClan, so the answer holds the new total.
    double clanScore = 0;
    context.db.Run("SELECT score FROM clans WHERE id = ?1", {clan}, [&](const Row& row) { clanScore = row.Real(0); });
    return Json{{"score_updated", true}, {"clan_score", clanScore}};
}

Json ViewUser(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    PlayerId(fields, "cur_player_id");
    if (auto member = MemberOf(context, player)) return Json{{"state", kInClan}, {"clan_user", std::move(*member)}};
    // The answer for a player who has never had a clan_users row; otherwise the callback replaces
    // the state with the stored one.
    Json answer{{"state", kNoClan}};
    context.db.Run("SELECT state, last_clan_title, kicked_by, last_clan_icon FROM clan_users WHERE player_id = ?1", {player},
                   [&](const Row& row) {
                       const int64_t state = row.Int(0);
                       answer["state"] = state;
                       // The title and icon are the copies Leave made, so they are available even
                       // after the clan was deleted. One who left by himself gets the title alone;
                       // one who was kicked or disbanded also learns by whom.
                       if (state == kKicked || state == kDisbanded || state == kLeft) answer["clan_title"] = row.Text(1);
                       if (state == kKicked || state == kDisbanded) {
                           answer["kicked_by"] = row.Text(2);
                           answer["clan_icon"] = StoredObject(row.Text(3));
                       }
                   });
    return answer;
}

Json JoinClan(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    const int64_t clan = ClanId(fields);
    const double score = fields.Number("score", -kMaxValue, kMaxValue);
    int64_t isPublic = 0, capacity = 0;
    double requirement = 0;
    bool found = false;
    context.db.Run("SELECT is_public, max_users, join_requirement FROM clans WHERE id = ?1", {clan}, [&](const Row& row) {
        found = true;
        isPublic = row.Int(0);
        capacity = row.Int(1);
        requirement = row.Real(2);
    });
    if (!found) throw RequestError(kNotFound, "Unknown clan");
    // Refusing members of any clan matters beyond this command: Enter would move the player
    // without recounting his old clan, and a request filed now could later be accepted while he is
    // elsewhere.
    if (ClanOf(context, player)) throw RequestError(kNotAllowed, "The player is in a clan already");
    // Applies to requests as well, so a full closed clan takes no applications. The score
    // requirement below likewise holds for both kinds of clan.
    if (MemberCount(context, clan) >= capacity) throw RequestError(kClanFull, "The clan is full");
    if (score < requirement) throw RequestError(kNotAllowed, "The score is below the clan's requirement");
    if (isPublic) {
        Enter(context, player, clan, kMember, score);
        AddFeed(context, clan, player, kJoinConfirmed, Json::object());
    } else {
        // Asking again refreshes the score and time of the existing request instead of adding a
        // second one. Requests to several clans may be pending side by side until one of them is
        // accepted.
        context.db.Run("INSERT INTO join_requests (player_id, clan_id, score, time) VALUES (?1, ?2, ?3, ?4) "
                       "ON CONFLICT (clan_id, player_id) DO UPDATE SET score = ?3, time = ?4",
                       {player, clan, score, context.now()});
        AddFeed(context, clan, player, kJoinRequest, Json::object());
    }
    return Json{{"successful", true}};
}

Json LeaveClan(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    const int64_t clan = ClanId(fields);
    // Read before Leave, which sets the stored role to 0; the old role decides below whether a new
    // leader is needed.
    const auto role = RoleIn(context, player, clan);
    if (!role) throw RequestError(kNotAllowed, "The player is not in this clan");
    Leave(context, player, clan, kLeft, "");
    AddFeed(context, clan, player, kUserLeft, Json::object());
    if (*role == kAdministrator) {
        // The strongest member leads on; an empty clan goes.
        const auto next = context.db.Text(
            "SELECT player_id FROM clan_users WHERE clan_id = ?1 AND state = 0 ORDER BY role DESC, score DESC, player_id LIMIT 1",
            {clan});
        if (next) {
            context.db.Run("UPDATE clan_users SET role = 3 WHERE player_id = ?1", {*next});
            AddFeed(context, clan, *next, kNewLeader, Json::object());
        } else {
            // Nobody is left, so the clan goes with its feed, including the item added just above,
            // and its open requests.
            DeleteClanRows(context, clan);
        }
    }
    return Json{{"successful", true}};
}

// Kick, promote and demote: the moderator acts on a member of lower role, or on a join request.
Json ModerateUser(Context& context, const FieldReader& fields, int step) {
    // A step of -1 kicks, 1 promotes and 0 demotes. On a join request, a kick declines it, a
    // promotion accepts it, and a demotion is refused.
    const std::string target = PlayerId(fields);
    const std::string admin = PlayerId(fields, "admin_id");
    const int64_t clan = ClanId(fields);
    RequireClan(context, clan, false);
    const auto adminRole = RoleIn(context, admin, clan);
    if (!adminRole || *adminRole < kModerator) throw RequestError(kNotAllowed, "Not a moderator of the clan");
    const auto role = RoleIn(context, target, clan);
    const bool request = context.db.Int("SELECT 1 FROM join_requests WHERE clan_id = ?1 AND player_id = ?2", {clan, target})
                             .has_value();
    const Json by{{"admin_id", admin}};
    if (!role) {
        if (!request) throw RequestError(kNotFound, "The player is neither a member nor asking to join");
        if (step < 0) {
            context.db.Run("DELETE FROM join_requests WHERE clan_id = ?1 AND player_id = ?2", {clan, target});
            return Json{{"successful", true}};
        }
        if (step == 0) throw RequestError(kNotAllowed, "A join request is not demoted");
        // Checked again although JoinClan did so too, because the clan may have filled up since
        // the request was made.
        if (MemberCount(context, clan) >= context.db.Int("SELECT max_users FROM clans WHERE id = ?1", {clan}).value_or(0))
            throw RequestError(kClanFull, "The clan is full");
        double score = 0;
        context.db.Run("SELECT score FROM join_requests WHERE clan_id = ?1 AND player_id = ?2", {clan, target},
                       [&](const Row& row) { score = row.Real(0); });
        // Takes the higher of the score sent with the request and the one in the player's record.
        // Example: 300 when applying and 450 now let him enter with 450.
        Enter(context, target, clan, kMember, std::max(score, PlayerScore(context, target)));
        AddFeed(context, clan, target, kJoinConfirmed, by);
        return Json{{"successful", true}};
    }
    // The role must be strictly lower: moderators cannot act on each other, but the administrator
    // can act on them.
    if (target == admin || *role >= *adminRole) throw RequestError(kNotAllowed, "The member's role is not below the moderator's");
    if (step < 0) {
        Leave(context, target, clan, kKicked, admin);
        AddFeed(context, clan, target, kUserKicked, by);
    } else if (step > 0) {
        // Keeps the clan at one administrator: that role is given by CreateClan and passed on in
        // LeaveClan, not by promotion.
        if (*role >= kModerator) throw RequestError(kNotAllowed, "Promotion stops at moderator");
        context.db.Run("UPDATE clan_users SET role = ?2 WHERE player_id = ?1", {target, *role + 1});
        AddFeed(context, clan, target, kPromoted, by);
    } else {
        // Below kMember lies 0, the number that marks an applicant in the answers, so a demotion
        // must not reach it.
        if (*role <= kMember) throw RequestError(kNotAllowed, "A member is not demoted further");
        context.db.Run("UPDATE clan_users SET role = ?2 WHERE player_id = ?1", {target, *role - 1});
        AddFeed(context, clan, target, kDemoted, by);
    }
    return Json{{"successful", true}};
}

Json Kick(Context& c, const FieldReader& f) { return ModerateUser(c, f, -1); }
Json Promote(Context& c, const FieldReader& f) { return ModerateUser(c, f, 1); }
Json Demote(Context& c, const FieldReader& f) { return ModerateUser(c, f, 0); }

Json BattleInfo(Context& context, const FieldReader& fields) {
    const int64_t battle = fields.Int("battle_id", 0, INT64_MAX);
    std::optional<Json> answer;
    context.db.Run("SELECT id, start_date, end_date FROM battles WHERE id = ?1", {battle}, [&](const Row& row) {
        answer = Json{{"id", row.Int(0)}, {"start_date", row.Int(1)}, {"end_date", row.Int(2)}, {"clans", Json::array()}};
    });
    // An unknown battle is an error here, whereas a known one without clans answers with an empty
    // list.
    if (!answer) throw RequestError(kNotFound, "Unknown battle");
    context.db.Run("SELECT clan_id, score, time_upd FROM battle_clans WHERE battle_id = ?1 ORDER BY score DESC, clan_id",
                   {battle}, [&](const Row& row) {
                       (*answer)["clans"].push_back(
                           Json{{"id", std::to_string(row.Int(0))}, {"score", row.Real(1)}, {"time_upd", row.Int(2)}});
                   });
    return Json{{"battle", std::move(*answer)}};
}

Json BattleTopUsers(Context& context, const FieldReader& fields) {
    const int64_t battle = fields.Int("battle_id", 0, INT64_MAX);
    Json users = Json::array();
    // The 50 best players across all clans of the battle. An unknown battle id gives an empty
    // list, not an error.
    context.db.Run("SELECT player_id, clan_id, start_score, score FROM battle_users WHERE battle_id = ?1 "
                   "ORDER BY score DESC, player_id LIMIT 50",
                   {battle}, [&](const Row& row) {
                       users.push_back(Json{{"player_id", row.Text(0)},
                                            {"clan_id", std::to_string(row.Int(1))},
                                            {"battle_id", battle},
                                            {"battle_start_score", row.Real(2)},
                                            {"battle_score", row.Real(3)}});
                   });
    return Json{{"users", std::move(users)}};
}

Json GrabBattleReward(Context& context, const FieldReader& fields) {
    const std::string player = PlayerId(fields);
    const int64_t battle = fields.Int("battle_id", 0, INT64_MAX);
    const auto end = context.db.Int("SELECT end_date FROM battles WHERE id = ?1", {battle});
    // A battle that is unknown or still has time to run gives an unsuccessful answer rather than
    // an error, so the client may simply ask again later.
    if (!end || *end > context.now()) return Json{{"success", false}};
    // The condition on rewarded lets the update hit the row just once. The first claim changes one
    // row and succeeds; a second claim, or one by a player who was not in the battle, changes
    // none.
    context.db.Run("UPDATE battle_users SET rewarded = 1 WHERE battle_id = ?1 AND player_id = ?2 AND rewarded = 0",
                   {battle, player});
    // Changes() speaks of the statement before it, so no other write may come between the two.
    return Json{{"success", context.db.Changes() > 0}};
}

// Rows marked Player or PlayerWhenSelf need a signer field, because CheckClansRequest uses it
// without testing for null. The signing lists are part of the protocol: clients must join the same
// fields in the same order.
const std::vector<ClanCommand>& Table() {
    static const std::vector<ClanCommand> table{
        {"clan/create", Sig::Player, {"clan[player_id]"}, "clan[player_id]", CreateClan},
        {"clan/update", Sig::Player, {"clan[id]", "admin_id"}, "admin_id", UpdateClan},
        {"clan/delete", Sig::Player, {"admin_id", "clan_id"}, "admin_id", DeleteClan},
        {"clan-user/accept-pushes", Sig::Player, {"player_id"}, "player_id", AcceptPushes},
        {"clan/top", Sig::Secret, {"user_clan_id"}, nullptr, WorldTop},
        {"clan/local-top", Sig::Secret, {"user_clan_id"}, nullptr, LocalTop},
        {"clan/newbies-top", Sig::Secret, {"user_clan_id"}, nullptr, NewbiesTop},
        {"clan/search-recommend", Sig::None, {}, nullptr, SearchRecommend},
        {"clan/search", Sig::None, {}, nullptr, Search},
        {"clan/view", Sig::Secret, {"id"}, nullptr, ViewClan},
        {"clan/incoming-players", Sig::Secret, {"clan_id", "admin_id"}, nullptr, IncomingPlayers},
        {"clan/get-players-clans", Sig::None, {}, nullptr, PlayersClans},
        {"clan/get-timeline", Sig::Secret, {"player_id", "clan_id"}, nullptr, Timeline},
        {"clan-user/send-message", Sig::Player, {"player_id"}, "player_id", SendMessage},
        {"clan-user/request-resource", Sig::Player, {"player_id"}, "player_id", RequestResource},
        {"clan-user/give-resource", Sig::Player, {"player_id", "request_id"}, "player_id", GiveResource},
        {"clan-user/check-resource", Sig::Player, {"player_id"}, "player_id", CheckResources},
        {"clan-user/grab-resources", Sig::Player, {"player_id"}, "player_id", GrabResources},
        {"clan-user/main-info", Sig::Secret, {"player_id"}, nullptr, MainInfo},
        {"clan-user/update-score", Sig::Player, {"player_id", "clan_id", "score"}, "player_id", UpdateScore},
        {"clan-user/view", Sig::PlayerWhenSelf, {"player_id"}, "player_id", ViewUser},
        {"clan-user/join-clan", Sig::Player, {"player_id", "clan_id"}, "player_id", JoinClan},
        {"clan-user/leave-clan", Sig::Player, {"player_id", "clan_id"}, "player_id", LeaveClan},
        {"clan-user/kick-user", Sig::Player, {"clan_id", "admin_id"}, "admin_id", Kick},
        {"clan-user/promote-user", Sig::Player, {"clan_id", "admin_id"}, "admin_id", Promote},
        {"clan-user/demote-user", Sig::Player, {"clan_id", "admin_id"}, "admin_id", Demote},
        {"clan-user/battle-info", Sig::Secret, {"battle_id"}, nullptr, BattleInfo},
        {"clan-user/battle-top-users", Sig::Secret, {"battle_id"}, nullptr, BattleTopUsers},
        {"clan-user/grab-battle-reward", Sig::Player, {"player_id", "battle_id"}, "player_id", GrabBattleReward},
    };
    return table;
}

// The checks every clans command passes first: the default fields and the signature.
void CheckClansRequest(Context& context, const FieldReader& fields, const ClanCommand& command) {
    // Compared as an optional, so a missing field is refused in the same way as a wrong value.
    if (fields.OptionalText("os", 16) != std::optional<std::string>("and"))
        throw RequestError(kMalformed, "Field \"os\" is not \"and\"");
    const std::string version = fields.Text("app_version", 32);
    // An empty configured version switches this check off, and any app_version is then accepted.
    if (!context.secrets.clansApiVersion.empty() && version != context.secrets.clansApiVersion)
        throw RequestError(kNotAllowed, "Unsupported app_version");
    Sig sig = command.sig;
    // Viewing oneself needs the player's own key; viewing somebody else needs the shared secret
    // alone. If one of the two fields is missing, the second case applies.
    if (sig == Sig::PlayerWhenSelf) sig = fields.Find("player_id") && fields.Find("cur_player_id") &&
                                                  *fields.Find("player_id") == *fields.Find("cur_player_id")
                                              ? Sig::Player
                                              : Sig::Secret;
    // Returns before rand_key and key are read, so unsigned commands work without those fields.
    if (sig == Sig::None) return;
    std::string input;
    // An absent field adds nothing, which lets optional ones such as user_clan_id be part of the
    // input. Example: for clan-user/join-clan, player_id "ab" and clan_id "7" give "ab7".
    for (const char* name : command.signing) input += fields.OptionalText(name, 1024).value_or("");
    const std::string randKey = fields.Text("rand_key", 16);
    const std::string key = fields.Text("key", 64);
    std::string playerKey;
    if (sig == Sig::Player) {
        const std::string signer = fields.OptionalText(command.signer, kPlayerIdBytes).value_or("");
        const auto privk = context.db.Text("SELECT privk FROM players WHERE id = ?1", {signer});
        // An unknown signer is reported as a wrong signature, not as a missing player.
        if (!privk) throw RequestError(kWrongSignature, "Unknown player");
        playerKey = *privk;
    }
    // The digest covers the joined fields, rand_key, the player's key and the server's secret, in
    // this order; a client must build the same text. For Secret commands the player's key is
    // simply empty. The hex digits may come in upper or lower case.
    if (!EqualsIgnoreCase(key, Md5Hex(input + randKey + playerKey + context.secrets.clansSecret)))
        throw RequestError(kWrongSignature, "Wrong signature");
}

}  // namespace

std::vector<Command> ClansCommands() {
    std::vector<Command> commands;
    for (const auto& entry : Table()) {
        // The closure keeps a copy of this pointer for as long as the command lives. That works
        // because Table's vector is static and constant, so its entries do not move.
        const ClanCommand* command = &entry;
        commands.push_back({std::string(kClansPrefix) + "/" + entry.path, false,
                            [command](Context& context, const FieldReader& fields) {
                                // Throws when the request fails, so the handler is not reached and
                                // nothing is changed.
                                CheckClansRequest(context, fields, *command);
                                return command->handler(context, fields);
                            }});
    }
    return commands;
}

}  // namespace servers
