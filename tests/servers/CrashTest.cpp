// The server killed with SIGKILL while chat messages are being written, many times: every message
// whose answer came back is in the database after a restart.

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <iostream>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "servers/Server.h"
#include "tests/servers/ServerTestKit.h"
#include "tests/servers/ServersProcess.h"

namespace servers_test {
namespace {

// Starts the server eight times on one data folder, lets four threads post chat messages to it and
// kills it with SIGKILL after a short pause. The writers share one set of answered texts under a
// mutex, and a text enters it only after a 200 answer with error code 0. After the last kill the
// test opens the database itself and looks up each of those texts among the stored messages.
constexpr const char* kCrashSeed = R"({"name": "crash",
  "players": [{"id": "7001", "privk": "crash-key-7001", "nick": "Writer"}],
  "clans": [{"title": "Crash Club", "members": [{"player_id": "7001", "role": 3, "score": 1}]}]})";

// Reads the same settings file the server is started with, so both sides sign with the same
// secrets. If parsing fails, the test is marked failed with the error text and default Secrets are
// returned instead of reading an empty optional.
servers::Secrets LocalSecrets() {
    std::ifstream in(ServersProcess::DefaultSettings());
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto secrets = servers::ReadSecrets(text.str(), error);
    EXPECT_TRUE(secrets) << error;
    return secrets.value_or(servers::Secrets{});
}

TEST(Crash, EveryAnsweredWriteSurvivesSigkill) {
    TempDir dir;
    const std::string seedPath = dir.Path() + "/seed.json";
    std::ofstream(seedPath) << kCrashSeed;
    const std::string data = dir.Path() + "/data";
    const auto secrets = LocalSecrets();
    std::set<std::string> answered;
    std::mutex mutex;
    std::mt19937 random(12345);

    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        ServersProcess server(data, ServersProcess::DefaultSettings(), seedPath);
        ASSERT_TRUE(server.Start()) << server.ReadyLine();
        std::atomic<bool> stop{false};
        std::vector<std::thread> writers;
        for (int t = 0; t < 4; ++t) {
            writers.emplace_back([&, t] {
                for (int n = 0; !stop; ++n) {
                    // Round, thread and counter make each text unique, as in r2-t0-15, so a lost
                    // message cannot hide behind an equal one.
                    const std::string text = "r" + std::to_string(round) + "-t" + std::to_string(t) + "-" + std::to_string(n);
                    const Fields fields = ClansSigned({{"player_id", "7001"}, {"message", text}}, "7001", "crash-key-7001",
                                                      secrets.clansSecret, true, secrets.clansApiVersion);
                    const auto answer = Post(server.BaseUrl(), "/clans/clan-user/send-message", FormEncode(fields));
                    // Without a 200 the message may or may not be stored, so it proves nothing and
                    // is not recorded.
                    if (answer.status != 200) continue;
                    if (answer.body.find("\"error_code\":0") == std::string::npos) {
                        ADD_FAILURE() << answer.body;
                        return;
                    }
                    std::lock_guard lock(mutex);
                    answered.insert(text);
                }
            });
        }
        // The pause is 100 to 399 ms, and the fixed seed gives the same pauses in each run.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 300));
        // The kill comes before stop is set, so that writers are still sending when the process
        // dies.
        server.Kill(SIGKILL);
        stop = true;
        for (auto& writer : writers) writer.join();
    }
    ASSERT_GT(answered.size(), static_cast<size_t>(kRounds)) << "too few writes answered to tell anything";

    servers::Db db(data + "/servers.sqlite");
    std::set<std::string> stored;
    db.Run("SELECT info FROM messages", {}, [&](const servers::Row& row) {
        stored.insert(servers::Json::parse(row.Text(0))["message"].get<std::string>());
    });
    size_t missing = 0;
    for (const auto& text : answered) missing += stored.count(text) == 0;
    // Only answered messages are compared: stored may hold more, since a kill can fall between a
    // write and its answer.
    EXPECT_EQ(missing, 0u) << "of " << answered.size() << " answered messages";
    std::cout << answered.size() << " answered messages over " << kRounds << " kills, " << stored.size() << " stored\n";
    EXPECT_EQ(db.Int("SELECT COUNT(*) FROM clans"), 1) << "the seed loads once across restarts";
}

}  // namespace
}  // namespace servers_test
