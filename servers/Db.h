#pragma once

// A small SQLite layer: one connection, every statement prepared once and kept, text bound as
// parameters only. Not thread-safe: the server serialises requests around it.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace servers {

// A storage failure (disk full, damaged file); the request that met it fails, nothing is half done.
class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using DbValue = std::variant<std::nullptr_t, int64_t, double, std::string>;

class Row {
public:
    explicit Row(sqlite3_stmt* statement) : statement_(statement) {}
    int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;
    int Columns() const;

private:
    sqlite3_stmt* statement_;
};

class Db {
public:
    // Opens (creating) the file, WAL mode, foreign keys on, schema created or migrated.
    explicit Db(const std::string& path);
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Runs a prepared statement with its parameters; calls onRow for each result row.
    void Run(const std::string& sql, const std::vector<DbValue>& params = {},
             const std::function<void(const Row&)>& onRow = {});
    // The first row's first column, if any row.
    std::optional<int64_t> Int(const std::string& sql, const std::vector<DbValue>& params = {});
    std::optional<std::string> Text(const std::string& sql, const std::vector<DbValue>& params = {});
    int64_t LastInsertId() const;
    int Changes() const;

    void Begin();
    void Commit();
    void Rollback();

    int SchemaVersion();

private:
    sqlite3_stmt* Prepared(const std::string& sql);
    void Close();
    void ExecScript(const char* sql);
    void Migrate();

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

// One transaction per request: committed by Commit(), rolled back when left any other way.
class Transaction {
public:
    explicit Transaction(Db& db) : db_(db) { db_.Begin(); }
    ~Transaction() {
        if (!done_) db_.Rollback();
    }
    void Commit() {
        db_.Commit();
        done_ = true;
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Db& db_;
    bool done_ = false;
};

}  // namespace servers
