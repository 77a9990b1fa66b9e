// The storage: schema made and versioned by the program, prepared statements only, one
// transaction that either lands whole or not at all, and data that survives a reopen.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/servers/ServerTestKit.h"

namespace servers_test {
namespace {

using servers::Db;
using servers::DbError;
using servers::Transaction;

// The inner block closes the first connection before the file is opened again, so the second one
// reads what is on disk and not what the first still holds.
TEST(Storage, ANewFileGetsTheSchemaInWalModeAndKeepsItsVersionOnReopen) {
    TempDir dir;
    const std::string path = dir.Path() + "/s.sqlite";
    {
        Db db(path);
        EXPECT_EQ(db.Text("PRAGMA journal_mode"), "wal");
        EXPECT_EQ(db.SchemaVersion(), 1);
        db.Run("INSERT INTO promo_codes (code, action_data, uses_left) VALUES (?1, ?2, ?3)", {std::string("A"), std::string("{}"), int64_t{3}});
    }
    Db again(path);
    EXPECT_EQ(again.SchemaVersion(), 1);
    // The row written before the close is still there, so reopening didn't create the tables anew.
    EXPECT_EQ(again.Int("SELECT uses_left FROM promo_codes WHERE code = ?1", {std::string("A")}), 3);
}

// Version 99 is above the 1 that this program writes. The constructor has to throw, so a caller
// never gets a connection to a schema it doesn't know.
TEST(Storage, ADatabaseFromANewerServerIsRefusedNotRewritten) {
    TempDir dir;
    const std::string path = dir.Path() + "/s.sqlite";
    { Db db(path); db.Run("PRAGMA user_version = 99"); }
    EXPECT_THROW(Db{path}, DbError);
}

// Pasted into the statement, this nick would close the value list and drop the table. Bound as a
// parameter it comes back letter for letter, and the count shows that the table still exists.
TEST(Storage, TextIsBoundNeverPastedIntoTheStatement) {
    ServerKit kit;
    const std::string hostile = "x'); DROP TABLE players; --";
    kit.db.Run("INSERT INTO players (id, privk, nick, created) VALUES (?1, ?2, ?3, 0)",
               {std::string("p1"), std::string("k"), hostile});
    EXPECT_EQ(kit.db.Text("SELECT nick FROM players WHERE id = ?1", {std::string("p1")}), hostile);
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM players"), 1);
}

TEST(Storage, ATransactionLeftByAnErrorLeavesNothingBehind) {
    ServerKit kit;
    try {
        // Declared inside the try block so that the exception destroys it before the handler runs.
        // Commit is not reached, and the first, valid insert has to go with the failed one.
        Transaction transaction(kit.db);
        kit.db.Run("INSERT INTO promo_codes (code, action_data, uses_left) VALUES ('B', '{}', 1)");
        kit.db.Run("INSERT INTO promo_codes (code, action_data, uses_left) VALUES ('B', '{}', 1)");  // duplicate key
        transaction.Commit();
        FAIL() << "the duplicate was accepted";
    } catch (const DbError&) {
    }
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM promo_codes"), 0);
    // The connection is usable afterwards.
    Transaction next(kit.db);
    // SQLite can't begin a transaction inside another, so this one also proves that the failed one
    // was closed.
    kit.db.Run("INSERT INTO promo_codes (code, action_data, uses_left) VALUES ('C', '{}', 1)");
    next.Commit();
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM promo_codes"), 1);
}

TEST(Storage, ARefusedPlayerUpdateChangesNothing) {
    ServerKit kit;
    // A good signature but a bad "Player[data]": neither the nick nor the update id stays.
    auto [id, key] = kit.CreatePlayer();
    const std::string rand = "00aa11";
    auto answer = kit.Post("/game/player/update",
                           {{"rand_key", rand}, {"key", servers::Md5Hex(rand + id + "5" + key + kit.context.secrets.gameSecret)},
                            {"Player[player_id]", id}, {"Player[nick]", "Nora"}, {"Player[crystals]", "0"},
                            {"Player[score]", "5"}, {"Player[data]", "[1,2"}, {"os", "and"}, {"update_id", "u-1"}});
    // The signature fits, so the refusal comes from the cut-off "[1,2" in the data.
    EXPECT_EQ(Code(answer), servers::kMalformed);
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM player_updates"), 0);
    // A newly created player has no nick; COALESCE turns that NULL into an empty text that can be
    // compared.
    EXPECT_EQ(kit.db.Text("SELECT COALESCE(nick, '') FROM players WHERE id = ?1", {id}), "");
}

// A seed is known by its name: loading "s1" twice leaves one clan and one message.
TEST(Storage, SeedLoadsOnceAndRefusesBadShapes) {
    ServerKit kit;
    const std::string seed = R"({"name": "s1", "players": [{"id": "9", "nick": "N"}],
        "clans": [{"title": "T", "members": [{"player_id": "9", "role": 3, "score": 5}], "chat": [{"player_id": "9", "message": "m"}]}],
        "promo_codes": [{"code": "C1", "action_data": {"add": {"coins": 1}}, "uses": 2}]})";
    servers::LoadSeed(kit.context, seed);
    servers::LoadSeed(kit.context, seed);
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM clans"), 1);
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM messages"), 1);
    // In turn: a list in place of an object, no name, players not in a list, a file path with
    // "..", a number in place of a clan, and JSON that breaks off. Broken JSON must surface as a
    // runtime_error like the rest.
    for (const char* bad : {"[]", "{\"players\": []}", R"({"name": "s2", "players": {"id": 1}})",
                            R"({"name": "s3", "files": {"contents": {"../x": "y"}}})",
                            R"({"name": "s4", "battle": {"clans": [7]}})", "{\"name\": \"s5\", "}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(servers::LoadSeed(kit.context, bad), std::runtime_error);
    }
    // Only "s1" is recorded; a seed that failed leaves no name behind and could be loaded once
    // corrected.
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM seeds"), 1);
}

TEST(Storage, TheRepositorySeedLoads) {
    ServerKit kit;
    std::ifstream in(std::string(DELVMAR_SOURCE_DIR) + "/servers/seed.json");
    std::stringstream text;
    text << in.rdbuf();
    servers::LoadSeed(kit.context, text.str());
    // Lower bounds, so the seed may grow without breaking the test.
    EXPECT_GE(kit.db.Int("SELECT COUNT(*) FROM clans").value_or(0), 3);
    EXPECT_GE(kit.db.Int("SELECT COUNT(*) FROM messages").value_or(0), 3);
    EXPECT_GE(kit.db.Int("SELECT COUNT(*) FROM promo_codes").value_or(0), 1);
    // Exactly one battle must be running at the kit's time, 1800000000, both ends included.
    EXPECT_EQ(kit.db.Int("SELECT COUNT(*) FROM battles WHERE start_date <= ?1 AND ?1 <= end_date", {kit.time}), 1);
}

}  // namespace
}  // namespace servers_test
