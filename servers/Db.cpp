#include "servers/Db.h"

#include <sqlite3.h>

namespace servers {

namespace {

// Each entry moves the schema one version on; a database is migrated from its user_version.
const char* const kMigrations[] = {
    // 1: every table of the first release.
    R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY, privk TEXT NOT NULL, nick TEXT, country TEXT, icon TEXT, token TEXT,
  crystals REAL NOT NULL DEFAULT 0, score REAL NOT NULL DEFAULT 0, data TEXT,
  created INTEGER NOT NULL, updated INTEGER NOT NULL DEFAULT 0, recalc_id TEXT NOT NULL DEFAULT '');
CREATE TABLE player_updates (update_id TEXT PRIMARY KEY, player_id TEXT NOT NULL, time INTEGER NOT NULL);
CREATE TABLE linked_accounts (
  network TEXT NOT NULL, soc_id TEXT NOT NULL, player_id TEXT NOT NULL, PRIMARY KEY (network, soc_id));
CREATE INDEX linked_accounts_player ON linked_accounts (player_id);
CREATE TABLE referral_installs (
  installation_id TEXT PRIMARY KEY, inviter_id TEXT NOT NULL, installer_id TEXT, install_ts INTEGER NOT NULL,
  taken INTEGER NOT NULL DEFAULT 0);
CREATE INDEX referral_installs_inviter ON referral_installs (inviter_id);
CREATE TABLE referral_clicks (inviter_id TEXT NOT NULL, click_ts INTEGER NOT NULL);
CREATE INDEX referral_clicks_inviter ON referral_clicks (inviter_id);
CREATE TABLE clans (
  id INTEGER PRIMARY KEY AUTOINCREMENT, title TEXT NOT NULL, description TEXT NOT NULL DEFAULT '',
  is_public INTEGER NOT NULL DEFAULT 1, icon TEXT NOT NULL DEFAULT '{}', country TEXT NOT NULL DEFAULT '',
  join_requirement REAL NOT NULL DEFAULT 0, score REAL NOT NULL DEFAULT 0, max_users INTEGER NOT NULL DEFAULT 50,
  created INTEGER NOT NULL, old_place INTEGER NOT NULL DEFAULT 0);
CREATE INDEX clans_rank ON clans (score DESC, id);
CREATE INDEX clans_country_rank ON clans (country, score DESC, id);
CREATE INDEX clans_newbies ON clans (created DESC, id);
CREATE TABLE clan_users (
  player_id TEXT PRIMARY KEY, clan_id INTEGER, role INTEGER NOT NULL DEFAULT 0, score REAL NOT NULL DEFAULT 0,
  joined INTEGER NOT NULL DEFAULT 0, online INTEGER NOT NULL DEFAULT 0, accept_pushes INTEGER NOT NULL DEFAULT 1,
  donations_given INTEGER NOT NULL DEFAULT 0, donations_requested INTEGER NOT NULL DEFAULT 0,
  state INTEGER NOT NULL DEFAULT 3, last_clan_title TEXT, last_clan_icon TEXT, kicked_by TEXT,
  last_entry INTEGER NOT NULL DEFAULT 0, read_message INTEGER NOT NULL DEFAULT 0);
CREATE INDEX clan_users_clan ON clan_users (clan_id, score DESC);
CREATE TABLE join_requests (
  player_id TEXT NOT NULL, clan_id INTEGER NOT NULL, score REAL NOT NULL DEFAULT 0, time INTEGER NOT NULL,
  PRIMARY KEY (clan_id, player_id));
CREATE TABLE messages (
  id INTEGER PRIMARY KEY AUTOINCREMENT, clan_id INTEGER NOT NULL, player_id TEXT NOT NULL, type INTEGER NOT NULL,
  date INTEGER NOT NULL, info TEXT NOT NULL DEFAULT '{}');
CREATE INDEX messages_clan ON messages (clan_id, id DESC);
CREATE TABLE resource_requests (
  id INTEGER PRIMARY KEY AUTOINCREMENT, clan_id INTEGER NOT NULL, requester_id TEXT NOT NULL,
  resource_type INTEGER NOT NULL, resource_id INTEGER NOT NULL, value REAL NOT NULL, cur_value REAL NOT NULL DEFAULT 0,
  created INTEGER NOT NULL, expires INTEGER NOT NULL);
CREATE INDEX resource_requests_clan ON resource_requests (clan_id);
CREATE TABLE donations (
  id INTEGER PRIMARY KEY AUTOINCREMENT, request_id INTEGER NOT NULL, giver_id TEXT NOT NULL,
  receiver_id TEXT NOT NULL, value REAL NOT NULL, time INTEGER NOT NULL, grabbed INTEGER NOT NULL DEFAULT 0);
CREATE INDEX donations_receiver ON donations (receiver_id, grabbed);
CREATE TABLE battles (id INTEGER PRIMARY KEY, start_date INTEGER NOT NULL, end_date INTEGER NOT NULL);
CREATE TABLE battle_clans (
  battle_id INTEGER NOT NULL, clan_id INTEGER NOT NULL, score REAL NOT NULL DEFAULT 0, time_upd INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (battle_id, clan_id));
CREATE INDEX battle_clans_clan ON battle_clans (clan_id);
CREATE TABLE battle_users (
  battle_id INTEGER NOT NULL, player_id TEXT NOT NULL, clan_id INTEGER NOT NULL, start_score REAL NOT NULL DEFAULT 0,
  score REAL NOT NULL DEFAULT 0, rewarded INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (battle_id, player_id));
CREATE TABLE promo_codes (code TEXT PRIMARY KEY, action_data TEXT NOT NULL, uses_left INTEGER NOT NULL);
CREATE TABLE code_uses (code TEXT NOT NULL, udid TEXT NOT NULL, time INTEGER NOT NULL, PRIMARY KEY (code, udid));
CREATE TABLE privacy (
  udid TEXT NOT NULL, player_id TEXT NOT NULL, country TEXT, time INTEGER NOT NULL, PRIMARY KEY (udid, player_id));
CREATE TABLE file_versions (version INTEGER NOT NULL, player_group INTEGER NOT NULL, PRIMARY KEY (version, player_group));
CREATE TABLE file_contents (
  version INTEGER NOT NULL, player_group INTEGER NOT NULL, name TEXT NOT NULL, content TEXT NOT NULL,
  PRIMARY KEY (version, player_group, name));
CREATE TABLE devices (udid TEXT PRIMARY KEY, first_seen INTEGER NOT NULL, last_seen INTEGER NOT NULL, app_version TEXT);
CREATE TABLE seeds (name TEXT PRIMARY KEY, time INTEGER NOT NULL);
)sql",
};

}  // namespace

// Result columns count from 0, unlike bound parameters, which count from 1. A NULL reads as 0
// here, so use IsNull where the difference matters.
int64_t Row::Int(int column) const { return sqlite3_column_int64(statement_, column); }
double Row::Real(int column) const { return sqlite3_column_double(statement_, column); }
int Row::Columns() const { return sqlite3_column_count(statement_); }
// Ask this before reading the column in another type: SQLite leaves the reported type undefined
// once a read has converted the value.
bool Row::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }
std::string Row::Text(int column) const {
    // The text is fetched before its length because this call may convert the value, and the byte
    // count must describe the converted form. Passing the count keeps embedded zero bytes, and a
    // NULL column becomes an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement_, column))) : std::string();
}

Db::Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        // SQLite normally returns a handle even when opening fails, and it holds the error text.
        // The message is copied before the close frees it; a null handle means there was no memory
        // for one.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw DbError("cannot open " + path + ": " + message);
    }
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // WAL with NORMAL sync: a commit is in the log before the answer goes out, so a killed
        // process loses nothing it answered.
        ExecScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
        Migrate();
    } catch (...) {
        // A destructor doesn't run for an object whose constructor throws, so the connection is
        // released here.
        Close();
        throw;
    }
}

Db::~Db() { Close(); }

void Db::Close() {
    // Statements go first: sqlite3_close refuses to close a connection that still has unfinalized
    // ones.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
    sqlite3_close(db_);
    db_ = nullptr;
}

// Executes every statement in the text, whereas Run compiles just the first one. It takes no
// parameters and drops result rows.
void Db::ExecScript(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // Copied because SQLite allocated the buffer and it is freed before the throw.
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw DbError(message);
    }
}

// A new database file reports 0, which makes the first migration the next one due.
int Db::SchemaVersion() { return static_cast<int>(Int("PRAGMA user_version").value_or(0)); }

// The current version is also the index of the next entry to run. With one entry, a new file
// starts at 0, runs kMigrations[0], stores 1 and stops. Adding an entry raises the target by
// itself, but editing an old one doesn't reach databases already past it.
void Db::Migrate() {
    const int target = static_cast<int>(std::size(kMigrations));
    int version = SchemaVersion();
    if (version > target) throw DbError("the database is newer than this server (schema " + std::to_string(version) + ")");
    while (version < target) {
        Begin();
        try {
            ExecScript(kMigrations[version]);
            // The new number is written in the same transaction as the schema change, so a failure
            // undoes both and the next start retries the same step.
            ++version;
            // PRAGMA takes no parameters; the number is ours.
            ExecScript(("PRAGMA user_version=" + std::to_string(version)).c_str());
            Commit();
        } catch (...) {
            Rollback();
            throw;
        }
    }
}

// The key is the exact SQL text, and entries stay until Close. Values belong in the parameters:
// written into the text, each new value would add another statement to the map.
sqlite3_stmt* Db::Prepared(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                           nullptr) != SQLITE_OK)
        throw DbError(std::string("prepare: ") + sqlite3_errmsg(db_) + " in " + sql);
    statements_.emplace(sql, statement);
    return statement;
}

// The callback must not run the same SQL text again, since it would get this very statement in
// mid-step. The Row it receives is valid only during the call.
void Db::Run(const std::string& sql, const std::vector<DbValue>& params, const std::function<void(const Row&)>& onRow) {
    sqlite3_stmt* statement = Prepared(sql);
    // Runs on every exit, including a throw from onRow. Without the reset, the cached statement
    // couldn't be bound again and an unfinished read could hold its lock; without the clearing,
    // old values would carry over to the next call.
    struct Reset {
        sqlite3_stmt* s;
        ~Reset() {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
    } reset{statement};
    for (size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] binds to index 1. Parameters left without
        // a value are NULL, and a surplus value fails as out of range.
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        std::visit(
            [&](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::nullptr_t>) rc = sqlite3_bind_null(statement, index);
                else if constexpr (std::is_same_v<T, int64_t>) rc = sqlite3_bind_int64(statement, index, value);
                else if constexpr (std::is_same_v<T, double>) rc = sqlite3_bind_double(statement, index, value);
                else rc = sqlite3_bind_text(statement, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
            },
            params[i]);
        if (rc != SQLITE_OK) throw DbError(std::string("bind: ") + sqlite3_errmsg(db_));
    }
    for (;;) {
        const int rc = sqlite3_step(statement);
        if (rc == SQLITE_DONE) break;
        // The message is built before the unwinding resets the statement.
        if (rc != SQLITE_ROW) throw DbError(std::string("step: ") + sqlite3_errmsg(db_));
        if (onRow) onRow(Row(statement));
    }
}

std::optional<int64_t> Db::Int(const std::string& sql, const std::vector<DbValue>& params) {
    std::optional<int64_t> result;
    Run(sql, params, [&](const Row& row) {
        // Keeps the first value that isn't NULL: rows of NULL, 7, 9 give 7. No rows, or only
        // NULLs, give an empty result. The statement still runs to its end.
        if (!result && !row.IsNull(0)) result = row.Int(0);
    });
    return result;
}

std::optional<std::string> Db::Text(const std::string& sql, const std::vector<DbValue>& params) {
    std::optional<std::string> result;
    Run(sql, params, [&](const Row& row) {
        if (!result && !row.IsNull(0)) result = row.Text(0);
    });
    return result;
}

// Read this straight after the insert, before another one on the connection replaces the value.
int64_t Db::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
// Counts rows for the latest INSERT, UPDATE or DELETE; a SELECT in between leaves the number
// unchanged.
int Db::Changes() const { return sqlite3_changes(db_); }

// IMMEDIATE takes the write lock at once, so waiting for another writer happens here and not
// halfway through, when a read turns into a write. Transactions don't nest: a second Begin throws.
void Db::Begin() { Run("BEGIN IMMEDIATE"); }
void Db::Commit() { Run("COMMIT"); }
// Some errors, such as a full disk, can make SQLite roll back by itself, so autocommit is checked
// for a transaction that is still open. The result is ignored and nothing is thrown, because this
// runs in Transaction's destructor and in Migrate's catch block, where a new exception would end
// the process or hide the first error.
void Db::Rollback() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace servers
