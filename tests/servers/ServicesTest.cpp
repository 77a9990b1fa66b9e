// The clock, the backend SDK, the game server and the referrals: each command with a request the
// client sends and a bad one.

#include <gtest/gtest.h>

#include "tests/servers/ServerTestKit.h"

namespace servers_test {
namespace {

using servers::Md5Hex;

// The kit's clock is fixed at 1800000000, so the expected answer can be written out in full. The
// signed text is time, rand_key and key joined without separators, here "1800000000" + "123456" +
// the clock key.
TEST(ClockService, SignsTheTimeWithTheSaltAndTheKey) {
    ServerKit kit;
    auto reply = kit.Raw("/clock/api/gettime", "", "GET", "rand_key=123456");
    ASSERT_EQ(reply.status, 200);
    const Json answer = Json::parse(reply.body);
    EXPECT_EQ(answer["response"]["time"], "1800000000");
    EXPECT_EQ(answer["response"]["out_key"], Md5Hex("1800000000123456" + kit.context.secrets.clockApiKey));
    // In turn: no rand_key, an empty one, a letter among the digits, eleven digits, and a broken
    // percent escape. This service refuses with HTTP status 400, not with an error code inside a
    // 200 answer.
    for (const char* bad : {"", "rand_key=", "rand_key=12a", "rand_key=12345678901", "rand_key=%zz"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(kit.Raw("/clock/api/gettime", "", "GET", bad).status, 400);
    }
}

// Follows the client's path: ask for the version, fetch the archive named in the answer, then
// check the signatures of the archive and of the file in it against the bytes received.
TEST(OvraService, VersionCheckNamesTheNewestFilesWithSignaturesTheClientAccepts) {
    ServerKit kit;
    // With no files seeded the answer still has a "q" object, but without "files".
    EXPECT_FALSE(kit.Post("/ovra/version/check", {{"ver", "0"}, {"player_group", "0"}})["response"]["q"].contains("files"));
    servers::LoadSeed(kit.context, R"({"name": "f", "files": {"version": 4, "contents": {"a.json": {"server": "{server}/game"}}}})");
    const Json q = kit.Post("/ovra/version/check", {{"ver", "0"}, {"player_group", "0"}, {"udid", "dev"}})["response"]["q"];
    ASSERT_TRUE(q.contains("files")) << q.dump();
    const Json& files = q["files"];
    EXPECT_EQ(files["version"], 4);
    EXPECT_EQ(files["zip"], "http://127.0.0.1:9/ovra/files/4_0.zip");
    auto zip = kit.Raw("/ovra/files/4_0.zip", "", "GET");
    ASSERT_EQ(zip.status, 200);
    // The archive check: rand-md5(rand + secret + md5(bytes)), rand taken before the "-".
    const std::string hash = files["hash"];
    // The random part is not known beforehand, so it is cut from the hash itself: "ab12-9f…" would
    // give "ab12". The full hash is then rebuilt from it and compared.
    const std::string rand = hash.substr(0, hash.find('-'));
    EXPECT_EQ(hash, rand + "-" + Md5Hex(rand + kit.context.secrets.ovraSecret + Md5Hex(zip.body)));
    // The signature covers exact bytes, so the expected text includes the line breaks and the
    // two-space indent, with "{server}" already replaced by the kit's base address.
    const std::string content = "{\n  \"server\": \"http://127.0.0.1:9/game\"\n}";
    // In a zip file an entry's name stands directly before its data when there is no extra field,
    // so finding the two joined proves both that the entry is uncompressed and that it has the
    // right path.
    EXPECT_NE(zip.body.find("Resources/a.json" + content), std::string::npos) << "stored entry with the address filled in";
    const std::string fileHash = files["resources_list"][0]["hash"];
    const std::string fileRand = fileHash.substr(0, fileHash.find('-'));
    EXPECT_EQ(fileHash, fileRand + "-" + Md5Hex(fileRand + kit.context.secrets.ovraSecret + Md5Hex(content)));
    // Neither a version that was not seeded nor a path that climbs out with ".." finds a file.
    EXPECT_EQ(kit.Raw("/ovra/files/5_0.zip", "", "GET").status, 404);
    EXPECT_EQ(kit.Raw("/ovra/files/../x.zip", "", "GET").status, 404);
    EXPECT_EQ(Code(kit.Post("/ovra/version/check", {{"ver", "-1"}})), servers::kMalformed);
}

// The cases share one database and depend on their order. ONE has a single use, which d1 takes, so
// d2 is refused. MANY has five, and d1 is refused the second time although four are left.
TEST(OvraService, APromoCodeIsRedeemedOncePerDeviceAndWithinItsUses) {
    ServerKit kit;
    servers::LoadSeed(kit.context, R"({"name": "c", "promo_codes": [{"code": "ONE", "action_data": {"add": {"coins": 7}}, "uses": 1},
        {"code": "MANY", "action_data": {"add": {"coins": 7}}, "uses": 5}]})");
    struct Case {
        const char* udid;
        const char* code;
        int64_t expected;
    };
    for (const Case& c : {Case{"d1", "ONE", 0}, Case{"d2", "ONE", servers::kAlreadyUsed},  // used up
                          Case{"d1", "MANY", 0}, Case{"d1", "MANY", servers::kAlreadyUsed},  // once per device
                          Case{"d2", "MANY", 0}, Case{"d2", "NONE", servers::kNotFound}, Case{"d2", "", servers::kMalformed}}) {
        SCOPED_TRACE(std::string(c.udid) + " " + c.code);
        const Json answer = kit.Post("/ovra/code/use", {{"vra_version", "1.0"}, {"udid", c.udid}, {"code", c.code}});
        EXPECT_EQ(Code(answer), c.expected) << answer.dump();
        if (c.expected == 0) {
            EXPECT_EQ(answer["response"]["action_data"]["add"]["coins"], 7);
        }
    }
    // Of the five uses d1 and d2 took one each, which leaves 3; the refused second try by d1 took
    // none.
    EXPECT_EQ(kit.db.Int("SELECT uses_left FROM promo_codes WHERE code = 'MANY'"), 3);
    // One row for each accepted use: d1 with ONE, d1 with MANY and d2 with MANY.
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM code_uses"), 3);
}

// The key is the MD5 of device, player id, rand_key and secret, so with these values "dev42abc123"
// followed by the secret. The secret is the lambda's parameter, so the same request can be sent
// with a wrong signature.
TEST(OvraService, PrivacySignUpChecksItsKeyAndTellsADuplicate) {
    ServerKit kit;
    auto signUp = [&](const std::string& secret) {
        const std::string rand = "abc123";
        return kit.Post("/ovra/privacy/agreement", {{"country", "de"}, {"game_player_id", "42"}, {"udid", "dev"},
                                                    {"rand_key", rand}, {"key", Md5Hex("dev42" + rand + secret)}});
    };
    EXPECT_EQ(Code(signUp("wrong")), servers::kWrongSignature);
    // Status 1 here also shows that the wrongly signed request before it recorded nothing;
    // otherwise this one would already count as the duplicate, status 2.
    EXPECT_EQ(signUp(kit.context.secrets.ovraSecret)["response"]["status"], 1);
    EXPECT_EQ(signUp(kit.context.secrets.ovraSecret)["response"]["status"], 2);
    EXPECT_EQ(Code(kit.Post("/ovra/firstcheck", {{"vra_version", "1.0"}})), 0);
    EXPECT_EQ(Code(kit.Post("/ovra/nothing", {})), servers::kUnknownCommand);
}

// One player goes through the whole protocol: created, updated under his own key, then looked up
// by id and by social account. The later lookups rely on the nick, data and account sent by the
// updates.
TEST(GameService, CreateUpdateAndReadPlayers) {
    ServerKit kit;
    const std::string secret = kit.context.secrets.gameSecret;
    // Signed with "x" in place of the game secret, so no player is created.
    EXPECT_EQ(Code(kit.Post("/game/player/create", {{"rand_key", "r"}, {"key", Md5Hex("rx")}, {"os", "and"}})),
              servers::kWrongSignature);
    auto [id, key] = kit.CreatePlayer();
    // The sent score and the signed score are separate parameters, so a test can change one after
    // signing. The key covers rand_key, player id, score, player key and secret, in that order;
    // nick, country and crystals are not part of it.
    auto update = [&](const std::string& score, const std::string& signScore, const std::string& updateId) {
        const std::string rand = "q1w2e3";
        return kit.Post("/game/player/update",
                        {{"rand_key", rand}, {"key", Md5Hex(rand + id + signScore + key + secret)}, {"Player[player_id]", id},
                         {"Player[nick]", "Nora"}, {"Player[country]", "de"}, {"Player[crystals]", "3"},
                         {"Player[score]", score}, {"Player[data]", R"({"core_weekly_score":12})"},
                         {"Player[soc][0][network]", "fb"}, {"Player[soc][0][soc_id]", "fb-1"}, {"os", "and"},
                         {"recalc_id", "rc"}, {"update_id", updateId}});
    };
    // Signed for 1235 but sent as 1234: the score can't be changed without a new signature.
    EXPECT_EQ(Code(update("1234", "1235", "u1")), servers::kWrongSignature);
    // The signature fits this time, so the refusal comes from the score not being a number.
    EXPECT_EQ(Code(update("12x", "12x", "u1")), servers::kMalformed);
    const Json good = update("1234", "1234", "u1");
    ASSERT_EQ(Code(good), 0) << good.dump();
    EXPECT_EQ(good["response"]["recalc_id"], "rc");
    EXPECT_EQ(good["response"]["score"], 1234.0);
    // The game names every update by its player id: a later update with the same id is applied
    // (once the first had consumed the id, a registration's nickname or a new score was lost).
    EXPECT_EQ(update("999", "999", "u1")["response"]["score"], 999.0);
    EXPECT_EQ(update("1500", "1500", id)["response"]["score"], 1500.0);
    EXPECT_EQ(update("1600", "1600", id)["response"]["score"], 1600.0);

    // An unknown id is left out of the list and doesn't fail the request, so two ids give one
    // player.
    const Json players = kit.Post("/game/player/getByIds", {{"player_ids[0]", id}, {"player_ids[1]", "nobody"}, {"os", "and"}});
    ASSERT_EQ(players["response"]["players"].size(), 1u);
    EXPECT_EQ(players["response"]["players"][0]["nick"], "Nora");
    // The data was sent as JSON text inside a form field and comes back as a JSON object, so its
    // members can be read directly.
    EXPECT_EQ(players["response"]["players"][0]["data"]["core_weekly_score"], 12);
    // Finds the player through the account that the updates sent as "Player[soc][0]".
    EXPECT_EQ(kit.Post("/game/player/getBySoc", {{"network", "fb"}, {"soc_id[0]", "fb-1"}})["response"]["players"][0]["player_id"], id);
    // The index in the brackets has to be a number, even when the id itself is known.
    EXPECT_EQ(Code(kit.Post("/game/player/getByIds", {{"player_ids[abc]", id}})), servers::kMalformed);
    EXPECT_TRUE(kit.Post("/game/player/get-league", {{"player_id", id}})["response"]["players"].is_array());
    // Activating leagues is signed like an update, over rand_key, id, score, player key and
    // secret; a key over other text is refused below.
    const std::string rand = "z9y8x7";
    EXPECT_EQ(kit.Post("/game/player/activate-leagues", {{"rand_key", rand}, {"key", Md5Hex(rand + id + "5" + key + secret)},
                                                         {"player_id", id}, {"score", "5"}})["response"]["success"],
              true);
    EXPECT_EQ(Code(kit.Post("/game/player/activate-leagues", {{"rand_key", rand}, {"key", Md5Hex("x")}, {"player_id", id},
                                                              {"score", "5"}})),
              servers::kWrongSignature);
}

// Covers the inviter's side alone. The install row is written straight into the database, so
// neither a click nor a friend's signed request is needed first.
TEST(ReferralService, LinkListAndASignedTakeAnswer) {
    ServerKit kit;
    auto [inviter, key] = kit.CreatePlayer();
    kit.db.Run("INSERT INTO referral_installs (installation_id, inviter_id, installer_id, install_ts) VALUES ('i1', ?1, 'f', 5)",
               {inviter});
    const auto& secrets = kit.context.secrets;
    const Json link = kit.GetJson("/referrals/player/get-link", {{"player_id", inviter}});
    EXPECT_EQ(link["response"]["link"], "http://127.0.0.1:9/referrals/invite?player_id=" + inviter);
    EXPECT_EQ(Code(kit.GetJson("/referrals/player/get-link", {{"player_id", "nobody"}})), servers::kNotFound);
    // Raw sends a POST by default, and this command answers only to GET, hence HTTP status 405.
    EXPECT_EQ(kit.Raw("/referrals/player/get-link", "player_id=" + inviter).status, 405);

    const std::string rand = "k3y4ab";
    // The inviter's requests are signed with the referral secret and his id, without his player
    // key.
    const Json list = kit.Post("/referrals/player/get-reward-list",
                               {{"player_id", inviter}, {"rand_key", rand}, {"key", Md5Hex(rand + inviter + secrets.referralSecret)}});
    ASSERT_EQ(list["response"]["rewarded_list"].size(), 1u);
    EXPECT_EQ(list["response"]["rewarded_list"][0]["status"], false);
    EXPECT_EQ(Code(kit.Post("/referrals/player/get-reward-list", {{"player_id", inviter}, {"rand_key", rand}, {"key", "0"}})),
              servers::kWrongSignature);

    // The ids to take stand in the signed text between rand_key and the inviter's id, so a
    // signature made for one installation doesn't fit another.
    auto take = [&]() {
        return kit.Post("/referrals/player/take-reward-for-list",
                        {{"player_id", inviter}, {"ids[0]", "i1"}, {"rand_key", rand},
                         {"key", Md5Hex(rand + "i1" + inviter + secrets.referralSecret)}});
    };
    const Json first = take();
    EXPECT_EQ(first["response"]["reward_count"], 1);
    // The answer is signed too, over rand_key, the answer word, the inviter, the count and the
    // secret. The client can thus tell that the count, here "1", was not changed on the way.
    EXPECT_EQ(first["response"]["out_key"],
              Md5Hex(rand + secrets.referralAnswerWord + inviter + "1" + secrets.referralSecret));
    // Taken once: the second take counts nothing and signs the 0.
    const Json second = take();
    EXPECT_EQ(second["response"]["reward_count"], 0);
    EXPECT_EQ(second["response"]["out_key"],
              Md5Hex(rand + secrets.referralAnswerWord + inviter + "0" + secrets.referralSecret));
}

// A friend's install through the link: signed with his own player key, once per friend, each
// install using up one click; then it is in the inviter's reward list and can be taken.
TEST(ReferralService, AFriendsInstallIsRecordedOnceAfterAClickInHisOwnName) {
    ServerKit kit;
    auto [inviter, inviterKey] = kit.CreatePlayer();
    auto [friendId, friendKey] = kit.CreatePlayer();
    auto [other, otherKey] = kit.CreatePlayer();
    const auto& secrets = kit.context.secrets;
    const std::string rand = "r4nd00";
    // The key joins rand_key, inviter, installer, the installer's player key and the secret. As
    // the inviter is part of it, a signed install can't be redirected to another inviter.
    auto install = [&](const std::string& installer, const std::string& key, const std::string& to) {
        return kit.Post("/referrals/dev/record-install",
                        {{"player_id", installer}, {"inviter_id", to}, {"rand_key", rand},
                         {"key", Md5Hex(rand + to + installer + key + secrets.referralSecret)}});
    };
    auto click = [&](const std::string& to) { kit.GetJson("/referrals/invite", {{"player_id", to}}); };
    auto list = [&] {
        return kit.Post("/referrals/player/get-reward-list",
                        {{"player_id", inviter}, {"rand_key", rand}, {"key", Md5Hex(rand + inviter + secrets.referralSecret)}})["response"];
    };

    EXPECT_EQ(Code(install(friendId, friendKey, inviter)), servers::kNotAllowed);  // nobody clicked the link yet
    click(inviter);
    click(inviter);
    // Each visit to the link counts as a click of its own, even with the clock standing still. The
    // two are needed below: one is used up by the install and one stays.
    ASSERT_EQ(list()["clicked_list"].size(), 2u);
    struct Refusal {
        const char* name;
        std::string installer, key, to;
        int64_t code;
    };
    // Each case changes one thing against the valid install. An unknown installer is answered as a
    // wrong signature, not as not found, while an unknown inviter is named as such. The last case
    // is signed correctly and fails only because inviter and installer are the same.
    const std::vector<Refusal> refusals = {
        {"another player's key", friendId, otherKey, inviter, servers::kWrongSignature},
        {"an unknown installer", "nobody", friendKey, inviter, servers::kWrongSignature},
        {"an unknown inviter", friendId, friendKey, "nobody", servers::kNotFound},
        {"himself", inviter, inviterKey, inviter, servers::kNotAllowed},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Code(install(r.installer, r.key, r.to)), r.code);
    }
    EXPECT_EQ(list()["clicked_list"].size(), 2u);  // refusals use up no click

    // Moves the clock to 1800000030, so the timestamp checked below can only be that of the
    // install and not that of the clicks.
    kit.time += 30;
    const Json made = install(friendId, friendKey, inviter);
    ASSERT_EQ(Code(made), 0) << made.dump();
    const std::string installation = made["response"]["installation_id"];
    const Json after = list();
    ASSERT_EQ(after["rewarded_list"].size(), 1u);
    EXPECT_EQ(after["rewarded_list"][0]["installation_id"], installation);
    EXPECT_EQ(after["rewarded_list"][0]["installer_id"], friendId);
    EXPECT_EQ(after["rewarded_list"][0]["install_timestamp"], kit.time);
    EXPECT_EQ(after["rewarded_list"][0]["status"], false);
    // Two clicks less the one used by the install.
    EXPECT_EQ(after["clicked_list"].size(), 1u);
    // The same friend again, even through another player's link: refused.
    click(other);
    // Both inviters still have an unused click at this point, so the refusals can only come from
    // the friend having been installed before.
    EXPECT_EQ(Code(install(friendId, friendKey, inviter)), servers::kNotAllowed);
    EXPECT_EQ(Code(install(friendId, friendKey, other)), servers::kNotAllowed);
    EXPECT_EQ(list()["rewarded_list"].size(), 1u);

    const Json take = kit.Post("/referrals/player/take-reward-for-list",
                               {{"player_id", inviter}, {"ids[0]", installation}, {"rand_key", rand},
                                {"key", Md5Hex(rand + installation + inviter + secrets.referralSecret)}});
    // Closes the circle: the id handed out by record-install is the one the reward command
    // accepts.
    EXPECT_EQ(take["response"]["reward_count"], 1);
}

// Each body is broken in its own way and must end in an ordinary error answer. The form is checked
// before the promo code is looked up, since no code was seeded and yet the answer is malformed and
// not "not found".
TEST(RequestBounds, OversizedOrBrokenFormsAreRefusedNotCrashed) {
    ServerKit kit;
    struct Case {
        std::string body;
        int64_t code;
    };
    // In turn: one byte over the body limit, an escape without digits, an escape with a digit that
    // is not hexadecimal, an empty field name, a name of 200 characters, a code of 100 characters,
    // and a byte C3 that has to be followed by a continuation byte, which 28 is not.
    const std::vector<Case> cases{
        {std::string(servers::kMaxBodyBytes + 1, 'a'), servers::kMalformed},
        {"code=%", servers::kMalformed},
        {"code=%G1", servers::kMalformed},
        {"=x", servers::kMalformed},
        {std::string(200, 'k') + "=v", servers::kMalformed},
        {"udid=d&code=" + std::string(100, 'c'), servers::kMalformed},
        {"udid=d&code=%C3%28", servers::kMalformed},  // not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        auto reply = kit.Raw("/ovra/code/use", c.body);
        // The refusal stands in the envelope; the HTTP status stays 200, unlike the clock's 400.
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(Code(Json::parse(reply.body)), c.code);
    }
    // Three hundred fields, f0 to f299, in only 1990 bytes: large in number, not in length.
    std::string many;
    for (int i = 0; i < 300; ++i) many += "f" + std::to_string(i) + "=1&";
    EXPECT_EQ(Code(Json::parse(kit.Raw("/ovra/code/use", many).body)), servers::kMalformed);
    // A path that belongs to no service gets a plain HTTP 404, so its body is not parsed here.
    EXPECT_EQ(kit.Raw("/nowhere", "").status, 404);
}

}  // namespace
}  // namespace servers_test
