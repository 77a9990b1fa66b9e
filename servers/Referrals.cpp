/*
 * Runs an invite programme: a player shares a link, a visit to it is recorded as a click, an
 * install uses up one click, and the inviter then takes the reward. ReferralCommands maps the
 * paths to the handlers. The state lives in the database: Invite adds to referral_clicks,
 * RecordInstall replaces the oldest click with a row in referral_installs whose taken is 0, and
 * TakeReward sets taken to 1. RewardList shows both tables for one inviter.
 */
#include "servers/Services.h"

namespace servers {

namespace {

constexpr size_t kReferralIdBytes = 64;

// Hashes rand_key, the signed text and the referral secret in that order; a caller must join the
// parts of signedText in the order the client signed them.
void CheckReferralKey(const Context& context, const FieldReader& fields, const std::string& signedText) {
    const std::string randKey = fields.Text("rand_key", 16);
    const std::string key = fields.Text("key", 64);
    if (!EqualsIgnoreCase(key, Md5Hex(randKey + signedText + context.secrets.referralSecret)))
        throw RequestError(kWrongSignature, "Wrong signature");
}

// Reads columns by position, so both queries that use it must select in the order named below. An
// install without an installer keeps the member as null instead of leaving it out.
Json Install(const Row& row) {
    // installation_id, installer_id, install_ts, taken
    Json item{{"installer_id", row.IsNull(1) ? Json(nullptr) : Json(row.Text(1))},
              {"install_timestamp", row.Int(2)},
              {"installation_id", row.Text(0)},
              {"status", row.Int(3) != 0}};
    return item;
}

void RequireReferralPlayer(Context& context, const std::string& id) {
    if (!context.db.Int("SELECT 1 FROM players WHERE id = ?1", {id})) throw RequestError(kNotFound, "Unknown player");
}

Json Link(Context& context, const FieldReader& fields) {
    const std::string id = fields.Text("player_id", kReferralIdBytes);
    RequireReferralPlayer(context, id);
    return Json{{"link", context.baseUrl + kReferralsPrefix + "/invite?player_id=" + id}};
}

Json RewardList(Context& context, const FieldReader& fields) {
    const std::string id = fields.Text("player_id", kReferralIdBytes);
    CheckReferralKey(context, fields, id);
    Json rewarded = Json::array();
    // Lists taken installs along with open ones; status tells them apart.
    context.db.Run(
        "SELECT installation_id, installer_id, install_ts, taken FROM referral_installs WHERE inviter_id = ?1 "
        "ORDER BY install_ts, installation_id",
        {id}, [&](const Row& row) { rewarded.push_back(Install(row)); });
    Json clicked = Json::array();
    context.db.Run("SELECT click_ts FROM referral_clicks WHERE inviter_id = ?1 ORDER BY click_ts", {id},
                   [&](const Row& row) { clicked.push_back(Json{{"click_timestamp", row.Int(0)}}); });
    return Json{{"rewarded_list", std::move(rewarded)}, {"clicked_list", std::move(clicked)}};
}

Json TakeReward(Context& context, const FieldReader& fields) {
    const std::string id = fields.Text("player_id", kReferralIdBytes);
    const auto ids = fields.List("ids", 100, kReferralIdBytes);
    std::string joined;
    // The ids are joined in index order without a separator and the player id follows: ids a and b
    // of player 7 sign as "ab7".
    for (const auto& installation : ids) joined += installation;
    CheckReferralKey(context, fields, joined + id);
    const std::string randKey = fields.Text("rand_key", 16);
    int64_t count = 0;
    Json rewards = Json::array();
    for (const auto& installation : ids) {
        // The WHERE makes an install count once: an unknown id, another player's install, one
        // already taken or a repeat within the list changes no row and is skipped. Changes must be
        // read right after this statement.
        context.db.Run("UPDATE referral_installs SET taken = 1 WHERE installation_id = ?1 AND inviter_id = ?2 AND taken = 0",
                       {installation, id});
        if (context.db.Changes() == 0) continue;
        ++count;
        // Read after the update, so the status sent is already true.
        context.db.Run("SELECT installation_id, installer_id, install_ts, taken FROM referral_installs WHERE installation_id = ?1",
                       {installation}, [&](const Row& row) { rewards.push_back(Install(row)); });
    }
    // Covers the count as decimal text, so a client that knows the secret can check how many
    // rewards were granted for its own rand_key.
    const std::string outKey = Md5Hex(randKey + context.secrets.referralAnswerWord + id + std::to_string(count) +
                                      context.secrets.referralSecret);
    return Json{{"reward_count", count}, {"rewards", std::move(rewards)}, {"out_key", outKey}};
}

Json Invite(Context& context, const FieldReader& fields) {
    const std::string id = fields.Text("player_id", kReferralIdBytes);
    RequireReferralPlayer(context, id);
    context.db.Run("INSERT INTO referral_clicks (inviter_id, click_ts) VALUES (?1, ?2)", {id, context.now()});
    return Json{{"clicked", true}};
}

// Development only: the invited friend's game reports its install through the inviter's link, as
// a store's install referrer would in a release. The friend proves who he is with his game-server
// key, so nobody records installs in another player's name; the install uses up the link's
// oldest click (a click the page lists until the install comes), and a player installs once.
Json RecordInstall(Context& context, const FieldReader& fields) {
    const std::string installer = fields.Text("player_id", kReferralIdBytes);
    const std::string inviter = fields.Text("inviter_id", kReferralIdBytes);
    const auto privateKey = context.db.Text("SELECT privk FROM players WHERE id = ?1", {installer});
    // Answered with the code for a wrong signature, since without a stored privk no key can be
    // checked.
    if (!privateKey) throw RequestError(kWrongSignature, "Unknown player");
    CheckReferralKey(context, fields, inviter + installer + *privateKey);
    RequireReferralPlayer(context, inviter);
    if (inviter == installer) throw RequestError(kNotAllowed, "A player cannot invite himself");
    if (context.db.Int("SELECT 1 FROM referral_installs WHERE installer_id = ?1", {installer}))
        throw RequestError(kNotAllowed, "The install is already recorded");
    // The rowid settles clicks with equal times, so one exact row is picked and then deleted.
    const auto click = context.db.Int(
        "SELECT rowid FROM referral_clicks WHERE inviter_id = ?1 ORDER BY click_ts, rowid LIMIT 1", {inviter});
    if (!click) throw RequestError(kNotAllowed, "No click on the invite link");
    context.db.Run("DELETE FROM referral_clicks WHERE rowid = ?1", {*click});
    // Gives 24 characters, within the 64 bytes that TakeReward accepts for an id.
    const std::string installation = "install-" + RandomHex(16);
    const int64_t now = context.now();
    context.db.Run(
        "INSERT INTO referral_installs (installation_id, inviter_id, installer_id, install_ts, taken) VALUES (?1, ?2, ?3, ?4, 0)",
        {installation, inviter, installer, now});
    return Json{{"installation_id", installation}, {"install_timestamp", now}};
}

}  // namespace

std::vector<Command> ReferralCommands() {
    const std::string p = kReferralsPrefix;
    return {
        {p + "/player/get-link", true, Link},
        {p + "/player/get-reward-list", false, RewardList},
        {p + "/player/take-reward-for-list", false, TakeReward},
        {p + "/invite", true, Invite},
        {p + "/dev/record-install", false, RecordInstall},
    };
}

}  // namespace servers
