/*
 * Fills the database from a JSON seed text, once per seed name. LoadSeed opens one transaction,
 * runs the section loaders in turn, records the name and commits, so an exception from any section
 * skips both the record and the commit. Clans must be loaded before the battle, because SeedClans
 * collects the new row ids that SeedBattle looks up by position. The small readers at the top
 * supply defaults for missing values and throw on values of the wrong type. Dates are counted from
 * the context's clock, so a seed holds offsets or nothing instead of fixed times.
 */
#include <stdexcept>

#include "servers/Services.h"

namespace servers {

namespace {

// A missing key and a null both give the fallback, while an empty string is kept as it is; callers
// that need a text test for empty themselves.
std::string SeedText(const Json& node, const char* key, const std::string& fallback = "") {
    auto it = node.find(key);
    if (it == node.end() || it->is_null()) return fallback;
    if (!it->is_string()) throw std::runtime_error(std::string("seed: \"") + key + "\" is not a text");
    return it->get<std::string>();
}

// Takes whole and fractional numbers alike, so a score may be 10 or 10.5.
double SeedNumber(const Json& node, const char* key, double fallback = 0) {
    auto it = node.find(key);
    if (it == node.end() || it->is_null()) return fallback;
    if (!it->is_number()) throw std::runtime_error(std::string("seed: \"") + key + "\" is not a number");
    return it->get<double>();
}

// Only numbers written without a fraction or exponent pass: 5 is accepted, but 5.0 is parsed as
// floating point and throws.
int64_t SeedInt(const Json& node, const char* key, int64_t fallback = 0) {
    auto it = node.find(key);
    if (it == node.end() || it->is_null()) return fallback;
    if (!it->is_number_integer()) throw std::runtime_error(std::string("seed: \"") + key + "\" is not a whole number");
    return it->get<int64_t>();
}

// The result refers into the node, or to one static empty list when the key is missing, so callers
// can loop over it without a copy as long as the node lives. Unlike the readers above, a null is
// an error here.
const Json& SeedArray(const Json& node, const char* key) {
    static const Json empty = Json::array();
    auto it = node.find(key);
    if (it == node.end()) return empty;
    if (!it->is_array()) throw std::runtime_error(std::string("seed: \"") + key + "\" is not a list");
    return *it;
}

void SeedPlayers(Context& context, const Json& seed) {
    for (const auto& player : SeedArray(seed, "players")) {
        if (!player.is_object()) throw std::runtime_error("seed: a player is not an object");
        const std::string id = SeedText(player, "id");
        if (id.empty()) throw std::runtime_error("seed: a player has no \"id\"");
        // A player without a "privk" gets a random one. The icon is expected as ready JSON text,
        // unlike a clan's icon, which is a JSON value.
        context.db.Run(
            "INSERT OR REPLACE INTO players (id, privk, nick, country, icon, score, created) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            {id, SeedText(player, "privk", RandomHex(32)), SeedText(player, "nick"), SeedText(player, "country"),
             SeedText(player, "icon", "{}"), SeedNumber(player, "score"), context.now()});
    }
}

// Appends one row id per clan in the order of the seed, so clanIds[0] belongs to the first clan
// listed. SeedBattle depends on that order.
void SeedClans(Context& context, const Json& seed, std::vector<int64_t>& clanIds) {
    // Spaces out the creation dates by a day: the first clan is dated 30 days ago, the second 29,
    // and so on.
    int64_t offset = 0;
    for (const auto& clan : SeedArray(seed, "clans")) {
        if (!clan.is_object()) throw std::runtime_error("seed: a clan is not an object");
        const Json icon = clan.contains("icon") ? clan["icon"] : Json::object();
        context.db.Run(
            "INSERT INTO clans (title, description, is_public, icon, country, join_requirement, max_users, created) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            {SeedText(clan, "title"), SeedText(clan, "description"), SeedInt(clan, "is_public", 1), icon.dump(),
             SeedText(clan, "country"), SeedNumber(clan, "join_requirement"), SeedInt(clan, "max_users", 50),
             context.now() - 86400 * (30 - offset++)});
        // Has to be read before the member inserts below, which would replace the last insert id
        // with their own.
        const int64_t id = context.db.LastInsertId();
        clanIds.push_back(id);
        for (const auto& member : SeedArray(clan, "members")) {
            const std::string player = SeedText(member, "player_id");
            // ?5 fills both joined and online with the time one hour ago. State 0 matters later:
            // SeedBattle enters only members with that state.
            context.db.Run(
                "INSERT OR REPLACE INTO clan_users (player_id, clan_id, role, score, joined, online, state) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?5, 0)",
                {player, id, SeedInt(member, "role", 1), SeedNumber(member, "score"), context.now() - 3600});
        }
        // The clan's score is derived from its members and not read from the seed: scores 10 and
        // 15 give 25. It must follow the member inserts. SUM over no rows is NULL, which COALESCE
        // turns into 0 for a clan without members.
        context.db.Run("UPDATE clans SET score = (SELECT COALESCE(SUM(score), 0) FROM clan_users WHERE clan_id = ?1) WHERE id = ?1",
                       {id});
        for (const auto& request : SeedArray(clan, "join_requests"))
            context.db.Run("INSERT OR REPLACE INTO join_requests (player_id, clan_id, score, time) VALUES (?1, ?2, ?3, ?4)",
                           {SeedText(request, "player_id"), id, SeedNumber(request, "score"), context.now()});
        // Dates the messages a minute apart in list order, the last one a minute ago: three
        // messages get 180, 120 and 60 seconds before now.
        int64_t minute = 0;
        const auto& chat = SeedArray(clan, "chat");
        for (const auto& message : chat)
            context.db.Run("INSERT INTO messages (clan_id, player_id, type, date, info) VALUES (?1, ?2, 311, ?3, ?4)",
                           {id, SeedText(message, "player_id"),
                            context.now() - 60 * (static_cast<int64_t>(chat.size()) - minute++),
                            Json{{"message", SeedText(message, "message")}}.dump()});
    }
}

void SeedBattle(Context& context, const Json& seed, const std::vector<int64_t>& clanIds) {
    auto it = seed.find("battle");
    if (it == seed.end() || it->is_null()) return;
    const Json& battle = *it;
    // With the defaults the battle began an hour ago and lasts three days, so it ends 71 hours
    // from now. A positive offset puts the start in the future.
    const int64_t start = context.now() + SeedInt(battle, "start_offset", -3600);
    const int64_t id = SeedInt(battle, "id", 1);
    context.db.Run("INSERT OR REPLACE INTO battles (id, start_date, end_date) VALUES (?1, ?2, ?3)",
                   {id, start, start + SeedInt(battle, "duration", 3 * 86400)});
    for (const auto& index : SeedArray(battle, "clans")) {
        // The seed names clans by position, since their row ids exist only after the insert. With
        // two clans, 0 and 1 are valid, and 2 or -1 throws.
        if (!index.is_number_integer() || index.get<int64_t>() < 0 || index.get<size_t>() >= clanIds.size())
            throw std::runtime_error("seed: a battle clan is not the index of a seed clan");
        const int64_t clan = clanIds[index.get<size_t>()];
        context.db.Run("INSERT OR REPLACE INTO battle_clans (battle_id, clan_id, score, time_upd) VALUES (?1, ?2, 0, ?3)",
                       {id, clan, context.now()});
        // Copies the clan's members into the battle, with their present clan score as the starting
        // point and 0 as the battle score. A row that would clash with an existing one is left
        // out, and the existing one stays.
        context.db.Run("INSERT OR IGNORE INTO battle_users (battle_id, player_id, clan_id, start_score, score) "
                       "SELECT ?1, player_id, clan_id, score, 0 FROM clan_users WHERE clan_id = ?2 AND state = 0",
                       {id, clan});
    }
}

void SeedCodes(Context& context, const Json& seed) {
    for (const auto& code : SeedArray(seed, "promo_codes")) {
        const std::string text = SeedText(code, "code");
        if (text.empty()) throw std::runtime_error("seed: a promo code has no \"code\"");
        // A missing "action_data" is stored as "{}", but an explicit null is kept and stored as
        // "null".
        const Json action = code.contains("action_data") ? code["action_data"] : Json::object();
        context.db.Run("INSERT OR REPLACE INTO promo_codes (code, action_data, uses_left) VALUES (?1, ?2, ?3)",
                       {text, action.dump(), SeedInt(code, "uses", 1)});
    }
}

void SeedFiles(Context& context, const Json& seed) {
    auto it = seed.find("files");
    if (it == seed.end() || it->is_null()) return;
    const int64_t version = SeedInt(*it, "version", 1);
    const int64_t group = SeedInt(*it, "player_group", 0);
    auto contents = it->find("contents");
    // Leaving out "files" or setting it to null skips the section; once it is there, "contents"
    // must be an object, though it may be empty.
    if (contents == it->end() || !contents->is_object()) throw std::runtime_error("seed: \"files\" has no \"contents\" object");
    context.db.Run("INSERT OR REPLACE INTO file_versions (version, player_group) VALUES (?1, ?2)", {version, group});
    for (const auto& [name, content] : contents->items()) {
        // The name becomes the last part of a "Resources/<name>" entry in the archive, so it must
        // not add or climb folders. Two dots are refused anywhere, which also rules out "a..b".
        if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos)
            throw std::runtime_error("seed: the file name \"" + name + "\" is not a plain name");
        // A text is stored unchanged; any other JSON value is written out with an indent of two
        // spaces.
        context.db.Run("INSERT OR REPLACE INTO file_contents (version, player_group, name, content) VALUES (?1, ?2, ?3, ?4)",
                       {version, group, name, content.is_string() ? content.get<std::string>() : content.dump(2)});
    }
}

// Each install is dated one day ago and starts with taken at 0.
void SeedInstalls(Context& context, const Json& seed) {
    for (const auto& install : SeedArray(seed, "referral_installs"))
        context.db.Run(
            "INSERT OR REPLACE INTO referral_installs (installation_id, inviter_id, installer_id, install_ts, taken) "
            "VALUES (?1, ?2, ?3, ?4, 0)",
            {SeedText(install, "installation_id"), SeedText(install, "inviter_id"), SeedText(install, "installer_id"),
             context.now() - 86400});
}

}  // namespace

void LoadSeed(Context& context, std::string_view text) {
    auto parsed = ReadJson(text);
    if (!parsed || !parsed->is_object()) throw std::runtime_error("seed: not a JSON object");
    const Json& seed = *parsed;
    const std::string name = SeedText(seed, "name");
    if (name.empty()) throw std::runtime_error("seed: no \"name\"");
    Transaction transaction(context.db);
    // Returning here leaves the transaction without a commit, which loses nothing as no row has
    // been written yet. Only the name is compared, so an edited seed under an old name is not
    // loaded again.
    if (context.db.Int("SELECT 1 FROM seeds WHERE name = ?1", {name})) return;
    std::vector<int64_t> clanIds;
    SeedPlayers(context, seed);
    SeedClans(context, seed, clanIds);
    SeedBattle(context, seed, clanIds);
    SeedCodes(context, seed);
    SeedFiles(context, seed);
    SeedInstalls(context, seed);
    // Recorded in the same transaction as the data, so the name and the rows become permanent
    // together and a failed load can be tried again.
    context.db.Run("INSERT INTO seeds (name, time) VALUES (?1, ?2)", {name, context.now()});
    transaction.Commit();
}

}  // namespace servers
