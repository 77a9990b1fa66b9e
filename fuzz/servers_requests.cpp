// The local servers' readers of outside text: a request's form body or query sent to any command
// of any service (the first byte picks it), and a seed file (first byte 255). Every input must
// end in an answer or a refusal, never a crash.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "servers/Services.h"

namespace {

// All inputs share one set of servers. The context is made from the database and the router from
// the context, so the order of building matters.
struct World {
    std::string path;
    std::unique_ptr<servers::Db> db;
    std::unique_ptr<servers::Context> context;
    std::unique_ptr<servers::Router> router;
    std::vector<servers::Command> commands;

    World() {
        // The process id keeps fuzzers that run side by side on separate files; the removal clears
        // what an earlier process with the same id left.
        path = (std::filesystem::temp_directory_path() / ("fuzz_servers_" + std::to_string(getpid()) + ".sqlite")).string();
        std::filesystem::remove(path);
        db = std::make_unique<servers::Db>(path);
        // The clock gives one fixed time, so an input sees the same time in every run.
        context = std::make_unique<servers::Context>(
            servers::Context{*db, servers::Secrets{"k", "o", "g", "r", "answer", "c", "1.0.0"}, "http://127.0.0.1:1",
                             [] { return int64_t{1'800'000'000}; }});
        servers::LoadSeed(*context, R"({"name": "fuzz", "players": [{"id": "1", "privk": "p"}, {"id": "2", "privk": "q"}],
            "clans": [{"title": "F", "members": [{"player_id": "1", "role": 3, "score": 3}]}],
            "battle": {"id": 1, "clans": [0]}, "promo_codes": [{"code": "C", "uses": 1000000}],
            "files": {"version": 1, "contents": {"a.json": {"server": "{server}"}}}})");
        router = std::make_unique<servers::Router>(*context);
        for (auto list : {servers::OvraCommands(), servers::GameCommands(), servers::ReferralCommands(),
                          servers::ClansCommands()})
            for (auto& command : list) commands.push_back(std::move(command));
    }
    // Taken apart in reverse order of building, with the files removed last; SQLite keeps -wal and
    // -shm beside the main file.
    ~World() {
        router.reset();
        context.reset();
        db.reset();
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first call and then kept, so what one input stores is still there for the next.
    static World world;
    if (size == 0) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const uint8_t pick = data[0];
    if (pick == 255) {
        // Only std::runtime_error counts as a refusal; another type of exception leaves the
        // function and ends the run.
        try {
            servers::LoadSeed(*world.context, text);
        } catch (const std::runtime_error&) {
        }
        return 0;
    }
    if (pick == 254) {
        world.router->Handle("GET", "/clock/api/gettime", "", text);
        return 0;
    }
    if (pick == 253) {
        world.router->Handle("GET", "/ovra/files/" + std::string(text), "", "");
        return 0;
    }
    // The remainder keeps the index in range: with 20 commands, byte 45 picks index 5. Bytes 253
    // to 255 have returned above.
    const auto& command = world.commands[pick % world.commands.size()];
    const auto reply = world.router->Handle(command.get ? "GET" : "POST", command.path, command.get ? "" : text,
                                            command.get ? text : "");
    if (reply.status == 200 && reply.contentType == "application/json" && reply.body.empty()) __builtin_trap();
    return 0;
}
