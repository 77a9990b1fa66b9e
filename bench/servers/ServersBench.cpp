// The clans server's chat and rankings, through the router as a request arrives (form reading,
// signature, transaction, answer text), without the HTTP layer.
//
// Chat: one message written and the feed's first page read back, against the floor of the same
// row inserted and read with bare prepared statements in one transaction each.
// Rankings: the world top's first page among 10,000 clans against the same page among 100: an
// index, not a scan, keeps them within 2x.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/Floor.h"
#include "servers/Services.h"

namespace {

using servers::Fields;

// Percent-encodes every byte except letters, digits, '-', '_' and '.', so "hello 1" becomes
// hello%201. Reading the bytes as unsigned char keeps c >> 4 within 0 to 15 for bytes above 127,
// where a signed char could index outside kHex.
std::string Encode(const Fields& fields) {
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const auto& [key, value] : fields) {
        if (!out.empty()) out += '&';
        for (const std::string* part : {&key, &value}) {
            for (unsigned char c : *part) {
                if (std::isalnum(c) || c == '-' || c == '_' || c == '.') out += static_cast<char>(c);
                else out += {'%', kHex[c >> 4], kHex[c & 15]};
            }
            // Comparing addresses, not text, marks the key's turn in the pair, so a field whose
            // value equals its key still gets one '='. An empty value leaves "page=" style output
            // with nothing after the sign.
            if (part == &key) out += '=';
        }
    }
    return out;
}

struct Server {
    std::string dir;
    std::unique_ptr<servers::Db> db;
    std::unique_ptr<servers::Context> context;
    std::unique_ptr<servers::Router> router;

    explicit Server(int clans) {
        std::string pattern = (std::filesystem::temp_directory_path() / "servers_bench_XXXXXX").string();
        // mkdtemp overwrites the X's in place, so the pattern must be a writable string ending in
        // them.
        dir = mkdtemp(pattern.data());
        db = std::make_unique<servers::Db>(dir + "/s.sqlite");
        context = std::make_unique<servers::Context>(servers::Context{
            *db, servers::Secrets{"k", "o", "g", "r", "answer", "secret", "1.0.0"}, "http://127.0.0.1:1",
            [] { return int64_t{1'800'000'000}; }});
        router = std::make_unique<servers::Router>(*context);
        // One transaction covers the whole fill; without it SQLite would commit each of up to
        // 10,000 clan inserts on its own.
        servers::Transaction transaction(*db);
        db->Run("INSERT INTO players (id, privk, created) VALUES ('1', 'pk', 0)");
        // 7919 and 100003 share no factor, so scores stay distinct for these sizes and don't
        // follow insertion order: i = 1 gives 7919, i = 13 gives 102947 - 100003 = 2944.
        for (int i = 0; i < clans; ++i)
            db->Run("INSERT INTO clans (title, country, score, created) VALUES (?1, ?2, ?3, 0)",
                    {"clan " + std::to_string(i), std::string(i % 2 ? "de" : "fr"), static_cast<double>((i * 7919) % 100003)});
        db->Run("INSERT INTO clan_users (player_id, clan_id, role, state) VALUES ('1', 1, 3, 0)");
        transaction.Commit();
    }
    // Teardown runs in the reverse order of construction, because the router was built from the
    // context and the context from the database. The directory goes last, once the database object
    // is gone, and a failed removal is ignored.
    ~Server() {
        router.reset();
        context.reset();
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Hashes input, the fixed rand_key, the player key and the shared secret in that order. A
    // message from player 1 hashes "1abcdefpksecret"; the feed request has input "11" (player,
    // then clan) and no player key. The page number and message text are sent but not hashed here.
    std::string Signed(Fields fields, const std::string& input, const std::string& playerKey) {
        fields.emplace_back("rand_key", "abcdef");
        fields.emplace_back("key", servers::Md5Hex(input + "abcdef" + playerKey + "secret"));
        fields.emplace_back("os", "and");
        fields.emplace_back("app_version", "1.0.0");
        return Encode(fields);
    }
    // The prefix is exactly 15 characters long. Throwing the body stops a benchmark from timing
    // error answers as if they were successes.
    void Expect(const servers::Reply& reply) {
        if (reply.body.compare(0, 15, "{\"error_code\":0") != 0) throw std::runtime_error(reply.body);
    }
};

void BM_ChatWriteAndRead(benchmark::State& state) {
    Server server(1);
    int n = 0;
    // The read request never changes, so it is signed once outside the timed work. The write
    // carries a new number each time, so its encoding and hash are part of the subject's time.
    const std::string read = server.Signed({{"player_id", "1"}, {"clan_id", "1"}, {"page", "0"}}, "11", "");
    auto subject = [&] {
        const std::string write = server.Signed({{"player_id", "1"}, {"message", "hello " + std::to_string(++n)}}, "1", "pk");
        server.Expect(server.router->Handle("POST", "/clans/clan-user/send-message", write, ""));
        server.Expect(server.router->Handle("POST", "/clans/clan/get-timeline", read, ""));
    };
    // Shares n and the messages table with the subject, so both sides see the same growing feed
    // for clan 1.
    auto floor = [&] {
        {
            servers::Transaction transaction(*server.db);
            server.db->Run("INSERT INTO messages (clan_id, player_id, type, date, info) VALUES (1, '1', 311, 0, ?1)",
                           {"{\"message\":\"hello " + std::to_string(++n) + "\"}"});
            transaction.Commit();
        }
        servers::Transaction transaction(*server.db);
        int64_t rows = 0;
        server.db->Run("SELECT id, player_id, date, type, info FROM messages WHERE clan_id = 1 ORDER BY id DESC LIMIT 50", {},
                       [&](const servers::Row& row) { rows += row.Int(0) > 0; });
        benchmark::DoNotOptimize(rows);
        transaction.Commit();
    };
    benchsupport::CompareToFloor(state, 30.0, floor, subject);
    // One subject call writes one message and reads the feed, so 200,000 ns gives 5,000 messages
    // per second, reads included.
    state.counters["subject_messages_per_s"] = state.counters["subject_ns"] > 0 ? 1e9 / state.counters["subject_ns"] : 0;
}
BENCHMARK(BM_ChatWriteAndRead)->Apply(benchsupport::Comparison);

void BM_RankingsPage10000Against100(benchmark::State& state) {
    Server small(100);
    Server large(10000);
    // Signed uses no state of its server and both are built with the same secrets, so one request
    // serves both.
    const std::string request = small.Signed({{"user_clan_id", ""}, {"page", "0"}}, "", "");
    // The returned callable holds references to the server and the request, so both must outlive
    // the comparison.
    auto page = [&](Server& server) {
        return [&server, &request] { server.Expect(server.router->Handle("POST", "/clans/clan/top", request, "")); };
    };
    benchsupport::CompareToFloor(state, 2.0, page(small), page(large));
}
BENCHMARK(BM_RankingsPage10000Against100)->Apply(benchsupport::Comparison);

}  // namespace
