/*
 * Serves player accounts: it creates them, stores their progress, looks them up by id or linked
 * account, and ranks them by score. GameCommands hands out the paths with their handlers, and a
 * handler reads its fields, queries the database and returns JSON. Create draws the privk that
 * Update and ActivateLeagues later mix into the text they pass to CheckKey. The listing calls
 * build their entries through PlayerJson, which relies on the column order of kPlayerColumns.
 */
#include "servers/Services.h"

namespace servers {

namespace {

constexpr size_t kIdBytes = 64;
constexpr double kMaxScore = 1e300;
constexpr size_t kMaxIds = 200;

// Recomputes the MD5 of rand_key, the signed text and the game secret, in that order, and throws
// unless key matches in either letter case. Callers must run it before they write.
void CheckKey(const Context& context, const FieldReader& fields, const std::string& signedText) {
    const std::string randKey = fields.Text("rand_key", 16);
    const std::string key = fields.Text("key", 64);
    if (!EqualsIgnoreCase(key, Md5Hex(randKey + signedText + context.secrets.gameSecret)))
        throw RequestError(kWrongSignature, "Wrong signature");
}

Json PlayerJson(const Row& row) {
    // id, nick, country, icon, score, created, data
    Json player{{"player_id", row.Text(0)}};
    if (!row.IsNull(1)) player["nick"] = row.Text(1);
    if (!row.IsNull(2)) player["country"] = row.Text(2);
    if (!row.IsNull(3)) player["icon"] = row.Text(3);
    player["league"] = 0;
    player["time"] = row.Int(5);
    player["score"] = row.Real(4);
    if (!row.IsNull(6)) {
        // Stored text that does not parse to an object is left out here and does not fail the
        // whole list.
        auto data = ReadJson(row.Text(6));
        if (data && data->is_object()) player["data"] = *data;
    }
    return player;
}

const char* const kPlayerColumns = "SELECT id, nick, country, icon, score, created, data FROM players";

// Answers in the order of ids: an unknown id adds nothing, and an id given twice gives its player
// twice.
Json Players(Context& context, const std::vector<std::string>& ids) {
    Json players = Json::array();
    for (const auto& id : ids)
        context.db.Run(std::string(kPlayerColumns) + " WHERE id = ?1", {id},
                       [&](const Row& row) { players.push_back(PlayerJson(row)); });
    return Json{{"players", std::move(players)}};
}

Json Create(Context& context, const FieldReader& fields) {
    CheckKey(context, fields, "");
    // The cast makes MAX compare numbers, since as text "99999" would beat "100000". With ids
    // 100001 and 100007 the next is 100008, and with none it is 100001.
    const int64_t next =
        context.db.Int("SELECT COALESCE(MAX(CAST(id AS INTEGER)), 100000) + 1 FROM players WHERE id GLOB '[0-9]*'")
            .value_or(100001);
    const std::string id = std::to_string(next);
    const std::string privk = RandomHex(32);
    context.db.Run("INSERT INTO players (id, privk, created) VALUES (?1, ?2, ?3)", {id, privk, context.now()});
    return Json{{"player_id", id}, {"privk", privk}};
}

Json Update(Context& context, const FieldReader& fields) {
    const std::string id = fields.Text("Player[player_id]", kIdBytes);
    // The key covers the score as sent, since 1.50 and 1.5 are one number but hash differently.
    // Find may return null, but Number on the next line throws for a missing field, so scoreText
    // can be dereferenced later.
    const auto* scoreText = fields.Find("Player[score]");
    const double score = fields.Number("Player[score]", -kMaxScore, kMaxScore);
    const double crystals = fields.OptionalNumber("Player[crystals]", -kMaxScore, kMaxScore).value_or(0);
    const auto privk = context.db.Text("SELECT privk FROM players WHERE id = ?1", {id});
    if (!privk) throw RequestError(kNotFound, "Unknown player");
    CheckKey(context, fields, id + *scoreText + *privk);
    const std::string recalcId = fields.OptionalText("recalc_id", 64).value_or("");
    // The game sends its own id as the update id of every update, so the id names no single
    // update: each one is applied (its values are absolute, so a repeat changes nothing).
    (void)fields.OptionalText("update_id", 64);  // still bounded like every field
    // An absent field becomes null, which COALESCE in the UPDATE turns into the column's old
    // value. A field sent empty is a text and replaces the old one.
    auto text = [&](const char* name, size_t bytes) {
        auto value = fields.OptionalText(name, bytes);
        return value ? DbValue(*value) : DbValue(nullptr);
    };
    DbValue data = nullptr;
    // Parsed only to check that it is an object nested at most 8 levels deep; the raw text is what
    // gets stored.
    if (auto raw = fields.OptionalText("Player[data]", 4096)) {
        auto parsed = ReadJson(*raw, 8);
        if (!parsed || !parsed->is_object()) throw RequestError(kMalformed, "Field \"Player[data]\" is not a JSON object");
        data = *raw;
    }
    // Score and crystals have no COALESCE: they replace the old values, with crystals as 0 when
    // the field is absent.
    context.db.Run(
        "UPDATE players SET nick = COALESCE(?2, nick), token = COALESCE(?3, token), icon = COALESCE(?4, icon), "
        "country = COALESCE(?5, country), crystals = ?6, score = ?7, data = COALESCE(?8, data), updated = ?9, "
        "recalc_id = ?10 WHERE id = ?1",
        {id, text("Player[nick]", 128), text("Player[and_token]", 512), text("Player[icon]", 1024),
         text("Player[country]", 16), crystals, score, data, context.now(), recalcId});
    // Reads linked accounts from index 0 and stops at the first gap, so with 0, 1 and 3 sent, 3 is
    // ignored. An account linked before moves to this player.
    for (int i = 0; i < 16; ++i) {
        const std::string base = "Player[soc][" + std::to_string(i) + "]";
        auto network = fields.OptionalText(base + "[network]", 32);
        auto socId = fields.OptionalText(base + "[soc_id]", 128);
        if (!network || !socId) break;
        context.db.Run(
            "INSERT INTO linked_accounts (network, soc_id, player_id) VALUES (?1, ?2, ?3) "
            "ON CONFLICT (network, soc_id) DO UPDATE SET player_id = ?3",
            {*network, *socId, id});
    }
    double stored = score;
    context.db.Run("SELECT score FROM players WHERE id = ?1", {id}, [&](const Row& row) { stored = row.Real(0); });
    return Json{{"recalc_id", recalcId}, {"score", stored}};
}

Json ByIds(Context& context, const FieldReader& fields) {
    return Players(context, fields.List("player_ids", kMaxIds, kIdBytes));
}

Json BySocial(Context& context, const FieldReader& fields) {
    const std::string network = fields.Text("network", 32);
    std::vector<std::string> ids;
    for (const auto& socId : fields.List("soc_id", kMaxIds, 128))
        if (auto id = context.db.Text("SELECT player_id FROM linked_accounts WHERE network = ?1 AND soc_id = ?2",
                                      {network, socId}))
            ids.push_back(*id);
    return Players(context, ids);
}

Json League(Context& context, const FieldReader& fields) {
    fields.OptionalText("player_id", kIdBytes);
    Json players = Json::array();
    context.db.Run(std::string(kPlayerColumns) + " ORDER BY score DESC, id LIMIT 50", {},
                   [&](const Row& row) { players.push_back(PlayerJson(row)); });
    return Json{{"players", std::move(players)},
                {"league_num", 1},
                {"league_type", 0},
                {"flags_delta", Json::array()},
                {"leagues_boundaries", Json::array()},
                {"next_recalc_time", context.now() + 86400}};
}

Json ActivateLeagues(Context& context, const FieldReader& fields) {
    const std::string id = fields.Text("player_id", kIdBytes);
    const auto* scoreText = fields.Find("score");
    // Called for its checks: it throws when score is missing, so scoreText is not null below.
    fields.Number("score", -kMaxScore, kMaxScore);
    const auto privk = context.db.Text("SELECT privk FROM players WHERE id = ?1", {id});
    if (!privk) throw RequestError(kNotFound, "Unknown player");
    CheckKey(context, fields, id + *scoreText + *privk);
    return Json{{"success", true}};
}

}  // namespace

std::vector<Command> GameCommands() {
    const std::string p = kGamePrefix;
    return {
        {p + "/player/create", false, Create},         {p + "/player/update", false, Update},
        {p + "/player/getByIds", false, ByIds},        {p + "/player/getBySoc", false, BySocial},
        {p + "/player/get-league", false, League},     {p + "/player/activate-leagues", false, ActivateLeagues},
    };
}

}  // namespace servers
