// The real game, headless, against the real servers on a free port: the clock is reached and
// trusted, the backend SDK starts online and installs the servers' configuration files, a seed
// promo code from the launch link is redeemed once, the game server creates the player, and the
// clans open on the registration panel.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstring>

#include <fstream>
#include <sstream>

#include "servers/Server.h"
#include "tests/servers/ServerTestKit.h"
#include "tests/servers/ServersProcess.h"

namespace servers_test {
namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Base64Decode(const std::string& text) {
    std::string out;
    int value = 0, bits = -8;
    for (char c : text) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(alphabet, c);
        if (c == '=' || c == '\0' || at == nullptr) break;
        value = (value << 6) + static_cast<int>(at - alphabet);
        bits += 6;
        if (bits >= 0) {
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
            bits -= 8;
        }
    }
    return out;
}

// Runs the game headless; its log (stdout and stderr) goes to logPath. The exit code.
int RunGame(const std::string& data, const std::string& settings, const std::string& logPath, const std::string& extra) {
    const std::string command = "timeout 180 '" + std::string(DELVMAR_BINARY_DIR) + "/app/delvmar' --headless --frames 900 --assets '" +
                                std::string(DELVMAR_SOURCE_DIR) + "/assets' --data '" + data + "' --settings '" + settings +
                                "' " + extra + " > '" + logPath + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(EndToEnd, TheGameRunsOnlineAgainstTheLocalServers) {
    TempDir dir;
    const std::string serverData = dir.Path() + "/servers";
    ServersProcess server(serverData, ServersProcess::DefaultSettings(), ServersProcess::DefaultSeed());
    ASSERT_TRUE(server.Start()) << server.ReadyLine();
    const std::string base = server.BaseUrl();

    // The local settings with the port this run got.
    std::string settings = ReadAll(ServersProcess::DefaultSettings());
    for (size_t at = settings.find("127.0.0.1:47100"); at != std::string::npos; at = settings.find("127.0.0.1:47100"))
        settings.replace(at, 15, "127.0.0.1:" + std::to_string(server.Port()));
    const std::string settingsPath = dir.Path() + "/local.json";
    std::ofstream(settingsPath) << settings;

    const std::string game = dir.Path() + "/game";
    const std::string link = "--launch-link 'delvmar://bonus?code=DELVMAR100' --open-clans";
    ASSERT_EQ(RunGame(game, settingsPath, dir.Path() + "/first.log", link), 0) << ReadAll(dir.Path() + "/first.log");
    const std::string first = ReadAll(dir.Path() + "/first.log");
    std::cout << "---- game log (first run) ----\n" << first << "---- end ----\n";
    for (const std::string& line : std::vector<std::string>{"OVRA:: WEB-Request: command: " + base + "/ovra/version/check",
                                    std::string("OVRA:: Start downloading file"), std::string("OVRA:: Archive unzipped"),
                                    "OVRA:: WEB-Request: command: " + base + "/ovra/code/use",
                                    std::string("\"code\":\"DELVMAR100\""), std::string("BonusAlert"),
                                    std::string("Clans: panel PlayerRegisterClanPanel opened")})
        EXPECT_NE(first.find(line), std::string::npos) << "missing: " << line;

    // A second start with the same link: the code is asked for again and refused.
    ASSERT_EQ(RunGame(game, settingsPath, dir.Path() + "/second.log", link), 0);
    const std::string second = ReadAll(dir.Path() + "/second.log");
    EXPECT_NE(second.find("The code was used on this device already"), std::string::npos) << second;
    EXPECT_EQ(Count(second, "BonusAlert"), 0u);
    server.Kill(SIGTERM);

    const std::string requests = ReadAll(serverData + ".log");
    std::cout << "---- server log ----\n" << requests << "---- end ----\n";
    EXPECT_NE(requests.find("GET /clock/api/gettime 200"), std::string::npos);
    EXPECT_NE(requests.find("GET /ovra/files/1_0.zip 200"), std::string::npos);
    EXPECT_NE(requests.find("POST /game/player/create 200"), std::string::npos);

    // The saved clock record holds a trusted save time ("NULL" when the clock was not valid), and
    // the saved player is the one the game server made.
    const std::string state = ReadAll(game + "/main.state");
    ASSERT_GT(state.size(), 32u);
    const std::string document = Base64Decode(state.substr(32));
    EXPECT_EQ(document.find("\"ltsvtm\":\"NULL\""), std::string::npos);
    EXPECT_NE(document.find("\"ltsvtm\":\"1"), std::string::npos);

    servers::Db db(serverData + "/servers.sqlite");
    EXPECT_EQ(db.Int("SELECT COUNT(*) FROM code_uses WHERE code = 'DELVMAR100'"), 1);
    EXPECT_EQ(db.Int("SELECT uses_left FROM promo_codes WHERE code = 'DELVMAR100'"), 999);
    const auto player = db.Text("SELECT id FROM players WHERE id NOT IN ('900001','900002','900003','900004','900005',"
                                "'900006','900007','900008')");
    ASSERT_TRUE(player);
    EXPECT_NE(document.find("\"lp_pid\":\"" + *player + "\""), std::string::npos) << "the game saved another player id";
    const auto privk = db.Text("SELECT privk FROM players WHERE id = ?1", {*player});
    EXPECT_NE(document.find("\"lp_privk\":\"" + privk.value_or("?") + "\""), std::string::npos);
    EXPECT_GE(db.Int("SELECT COUNT(*) FROM devices").value_or(0), 1);

    std::cout << "---- database ----\n";
    for (const char* table : {"players", "devices", "code_uses", "promo_codes", "file_versions", "clans", "clan_users",
                              "battles", "battle_clans", "seeds"}) {
        std::cout << "[" << table << "]\n";
        db.Run(std::string("SELECT * FROM ") + table, {}, [&](const servers::Row& row) {
            std::string line;
            for (int c = 0; c < row.Columns(); ++c) {
                const std::string value = row.Text(c);
                if (c > 0) line += " | ";
                line += value;
            }
            std::cout << line << "\n";
        });
    }
}

}  // namespace
}  // namespace servers_test
