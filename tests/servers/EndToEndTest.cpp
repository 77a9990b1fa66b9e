// The real game, headless, against the real servers on a free port: the clock is reached and
// trusted, the backend SDK starts online and installs the servers' configuration files, a seed
// promo code from the launch link is redeemed once, the game server creates the player, and the
// clans open on the registration panel.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "servers/Server.h"
#include "tests/servers/ServerTestKit.h"
#include "tests/servers/ServersProcess.h"

namespace servers_test {
namespace {

// Runs the built game as a separate process against a local server and judges it from outside, by
// the game's log, the server's request log, the saved state and the SQLite database. The first
// test runs the game headless twice on one data folder; the second drives it in a window on its
// own X display with xdotool. In both, the server starts before the settings are written, because
// its port goes into them, and is told to stop before the database is opened.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Collects six bits per character and emits a byte whenever eight are ready; bits is the number of
// spare bits minus eight. For "TWFu", T and W (19, 22) give value 1238 and bits 4, so 1238 >> 4 =
// 77 comes out as 'M'; F and u then complete 'a' and 'n'.
std::string Base64Decode(const std::string& text) {
    std::string out;
    int value = 0, bits = -8;
    for (char c : text) {
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(alphabet, c);
        // Padding or a character outside the alphabet ends the decoding, and what was decoded so
        // far is returned. The '\0' test is needed because strchr also finds the terminator of the
        // alphabet string.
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
    // The paths are put in single quotes here, while extra goes to the shell as it is and must
    // bring its own quotes. After 180 seconds timeout ends the game and exits with 124, so a
    // hanging game shows up as a non-zero code.
    const std::string command = "timeout 180 '" + std::string(DELVMAR_BINARY_DIR) + "/app/delvmar' --headless --frames 900 --assets '" +
                                std::string(DELVMAR_SOURCE_DIR) + "/assets' --data '" + data + "' --settings '" + settings +
                                "' " + extra + " > '" + logPath + "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}


// The output of a shell command.
std::string Shell(const std::string& command) {
    std::string out;
    // If popen fails the result is an empty string, and the command's exit status is dropped, so
    // callers can judge only by the text.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// Polls the condition with 200 ms between tries. The timeout is checked only between calls, so a
// slow condition can overrun it, and one last call after the deadline catches a change made during
// the final sleep.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return condition();
}

// Starts a program without waiting for it and sends its stdout and stderr to logPath. The caller
// gets the child's pid, or -1 if fork failed, and has to hand it to Stop. A program that cannot be
// executed is not reported here: the child just ends with code 127.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment, const std::string& logPath) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0) {
            dup2(log, STDOUT_FILENO);
            dup2(log, STDERR_FILENO);
        }
        // putenv keeps the pointer instead of copying the text, which works because the child's
        // copy of environment lives until execvp replaces the process.
        for (const auto& entry : environment) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv;
        for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers inherited from the test process, which
        // would otherwise run or be flushed a second time in the child.
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid, int signal) {
    // A failed fork gives -1, and kill with -1 would signal every process the user may signal; 0
    // would hit the test's own process group.
    if (pid <= 0) return;
    kill(pid, signal);
    int status = 0;
    // Waiting reaps the child, so no zombie stays behind and its log is complete when Stop
    // returns.
    waitpid(pid, &status, 0);
}

std::string LocalSettingsFor(const ServersProcess& server, const std::string& folder) {
    std::string settings = ReadAll(ServersProcess::DefaultSettings());
    for (size_t at = settings.find("127.0.0.1:47100"); at != std::string::npos; at = settings.find("127.0.0.1:47100"))
        settings.replace(at, 15, "127.0.0.1:" + std::to_string(server.Port()));
    const std::string path = folder + "/local.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game reads it.
    std::ofstream(path) << settings;
    return path;
}

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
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

    const std::string settingsPath = LocalSettingsFor(server, dir.Path());

    const std::string game = dir.Path() + "/game";
    const std::string link = "--launch-link 'delvmar://bonus?code=DELVMAR100' --open-clans";
    ASSERT_EQ(RunGame(game, settingsPath, dir.Path() + "/first.log", link), 0) << ReadAll(dir.Path() + "/first.log");
    const std::string first = ReadAll(dir.Path() + "/first.log");
    std::cout << "---- game log (first run) ----\n" << first << "---- end ----\n";
    // The two request lines contain the server's actual address, so they also prove that the game
    // used the rewritten settings.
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
    // The refused code must not bring up the bonus alert that the first run had to show.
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
    // The decoding below starts after the first 32 characters, and substr would throw on a shorter
    // file.
    ASSERT_GT(state.size(), 32u);
    const std::string document = Base64Decode(state.substr(32));
    EXPECT_EQ(document.find("\"ltsvtm\":\"NULL\""), std::string::npos);
    // The check above would also pass if the field were missing; this one requires it to be there
    // with a value starting with 1.
    EXPECT_NE(document.find("\"ltsvtm\":\"1"), std::string::npos);

    servers::Db db(serverData + "/servers.sqlite");
    EXPECT_EQ(db.Int("SELECT COUNT(*) FROM code_uses WHERE code = 'DELVMAR100'"), 1);
    // Both runs sent the code, so this and the single row above show that the refused second try
    // used nothing up.
    EXPECT_EQ(db.Int("SELECT uses_left FROM promo_codes WHERE code = 'DELVMAR100'"), 999);
    // Leaves out the listed ids so that the query finds the player created during the run. Another
    // player in the default seed would need its id in this list.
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

// In a window (Xvfb), as a player would: the clans' registration panel takes a nickname, the
// player is registered at the game server and the clans server, the world ranking shows the seed
// clans, and the player joins the first of them.
TEST(EndToEnd, APlayerRegistersAndJoinsASeedClanInAWindow) {
    if (Shell("command -v Xvfb >/dev/null && command -v xdotool >/dev/null && echo yes").find("yes") == std::string::npos) GTEST_SKIP() << "Xvfb or xdotool missing";
    TempDir dir;
    // Starts between 150 and 849 depending on the process id, so that parallel runs seldom meet,
    // then moves up past displays that have a lock file. Process id 4321 gives 150 + 121 = 271.
    int display = 150 + static_cast<int>(getpid() % 700);
    while (std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock")) ++display;
    const std::string displayName = ":" + std::to_string(display);
    // The screen is larger than the 540x960 game window, so the whole window fits on it.
    const pid_t xvfb = Spawn({"Xvfb", displayName, "-screen", "0", "600x1000x24", "-nolisten", "tcp"}, {}, dir.Path() + "/xvfb.log");
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(display)); },
                        std::chrono::seconds(20)));

    const std::string serverData = dir.Path() + "/servers";
    ServersProcess server(serverData, ServersProcess::DefaultSettings(), ServersProcess::DefaultSeed());
    ASSERT_TRUE(server.Start()) << server.ReadyLine();
    const std::string settingsPath = LocalSettingsFor(server, dir.Path());
    const std::string gameLog = dir.Path() + "/game.log";
    const std::string displayEnv = "DISPLAY=" + displayName;
    const pid_t game = Spawn({std::string(DELVMAR_BINARY_DIR) + "/app/delvmar", "--window", "540x960", "--assets",
                              std::string(DELVMAR_SOURCE_DIR) + "/assets", "--data", dir.Path() + "/game", "--settings",
                              settingsPath, "--open-clans"},
                             {displayEnv, "SDL_AUDIODRIVER=dummy"}, gameLog);
    const std::string x = "DISPLAY=" + displayName + " xdotool ";
    std::string window;
    const bool shown = WaitFor(
        [&] {
            // The window id is pasted into later shell commands, where the trailing newline would
            // cut the command in two; that is why it is stripped.
            window = Shell(x + "search --name Delvmar 2>/dev/null | head -n 1");
            while (!window.empty() && window.back() == '\n') window.pop_back();
            return !window.empty() && ReadAll(gameLog).find("Clans: shown") != std::string::npos;
        },
        std::chrono::seconds(90));
    auto requests = [&] { return ReadAll(serverData + ".log"); };
    // Coordinates count from the window's top left corner and fit the 540x960 layout, so another
    // window size or a moved control needs new numbers.
    auto click = [&](int px, int py) {
        Shell(x + "mousemove --window " + window + " " + std::to_string(px) + " " + std::to_string(py) + " click 1");
    };
    // Click until the server has seen the request the click leads to.
    auto clickUntil = [&](int px, int py, const std::string& request) {
        return WaitFor(
            [&] {
                // The log grows through the whole run, so a request already in it ends the wait
                // without a click. Looking first also avoids clicking again on a screen that has
                // already changed.
                if (requests().find(request) != std::string::npos) return true;
                click(px, py);
                // Gives the request time to reach the log before the next try repeats the click.
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                return requests().find(request) != std::string::npos;
            },
            std::chrono::seconds(40));
    };
    // Results are kept in flags and checked only after the processes are stopped, because a
    // failing ASSERT here would leave the test with them still running. Each step needs the one
    // before, so after a failure the later ones are skipped and stay false.
    bool registered = false, ranked = false, viewed = false, joined = false;
    if (shown) {
        // The panel slides in; the save button follows the first typed letter.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        click(270, 215);  // the nickname field
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Shell(x + "type --window " + window + " --delay 60 Tester");
        std::this_thread::sleep_for(std::chrono::seconds(2));
        registered = clickUntil(270, 895, "POST /clans/clan-user/view 200");          // save
        ranked = registered && clickUntil(75, 350, "POST /clans/clan/local-top 200") &&  // the rankings card
                 clickUntil(240, 102, "POST /clans/clan/top 200");                      // the world tab
        viewed = ranked && clickUntil(270, 262, "POST /clans/clan/view 200");           // the first clan
        joined = viewed && clickUntil(270, 246, "POST /clans/clan-user/join-clan 200"); // join
    }
    Stop(game, SIGTERM);
    server.Kill(SIGTERM);
    Stop(xvfb, SIGTERM);
    ASSERT_TRUE(shown) << ReadAll(gameLog);
    EXPECT_TRUE(registered) << requests();
    EXPECT_TRUE(ranked) << requests();
    EXPECT_TRUE(viewed) << requests();
    EXPECT_TRUE(joined) << requests();
    std::cout << "---- server log (window run) ----\n" << requests() << "---- end ----\n";

    servers::Db db(serverData + "/servers.sqlite");
    const auto player = db.Text("SELECT id FROM players WHERE nick = 'Tester'");
    ASSERT_TRUE(player) << "the registration did not reach the game server";
    EXPECT_EQ(db.Int("SELECT clan_id FROM clan_users WHERE player_id = ?1 AND state = 0 AND role = 1", {*player}), 1);
    // The four include the player who just joined, so the number depends on the members the seed
    // gives clan 1.
    EXPECT_EQ(db.Int("SELECT COUNT(*) FROM clan_users WHERE clan_id = 1 AND state = 0"), 4);
}

}  // namespace
}  // namespace servers_test
