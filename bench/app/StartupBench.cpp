// Start-up of the real game against `delvmar --help` of the same binary (process start, loading
// and linking, the option parse: what no start can avoid). Runs alternate, help first or second in
// turn; each pair gives two ratios (to "LaunchGame" and to the "Main" scene loaded), their
// medians are printed and, in a Release build without sanitizers, checked against the limits.
//
//   delvmar_startup_bench <delvmar> <work folder> [pairs]

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Ratios count in an optimised build without sanitizers only (as every benchmark's).
constexpr bool kChecks = DELVMAR_BENCH_CHECKS != 0;
// The goals. With the two atlas bundles read ahead on their own threads the start measures
// 1.58-1.65 times `--help` to "LaunchGame" and 2.10-2.15 to the "Main" scene at a load of 1-3,
// up to 1.90 and 2.30 with every core busy (docs/architecture.md has the figures).
constexpr double kLaunchLimit = 2.0;
constexpr double kMainLimit = 2.5;
constexpr const char* kLaunchLine = "LaunchGame: loading the scene \"Main\"";
constexpr const char* kMainLine = "LaunchGame: the scene \"Main\" is loaded";

struct Child {
    pid_t pid = -1;
    int out = -1;  // standard output and error
};

std::optional<Child> Spawn(const std::string& exe, std::vector<std::string> args) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return std::nullopt;
    }
    return Child{pid, pipeFds[0]};
}

// Reads the child's output until it ends; the seconds from `start` at which each line first
// appeared (negative when it never did), all output in `log`.
std::vector<double> Watch(const Child& child, Clock::time_point start, const std::vector<std::string>& lines,
                          std::string& log, bool stopAtLast) {
    std::vector<double> at(lines.size(), -1.0);
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(child.out, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        const double now = std::chrono::duration<double>(Clock::now() - start).count();
        log.append(buffer, static_cast<size_t>(got));
        for (size_t i = 0; i < lines.size(); ++i)
            if (at[i] < 0 && log.find(lines[i]) != std::string::npos) at[i] = now;
        if (stopAtLast && !at.empty() && at.back() >= 0) break;
    }
    return at;
}

int Finish(const Child& child, bool stop) {
    if (stop) ::kill(child.pid, SIGTERM);  // the game's own stop: it shuts down as on a quit
    // Drain so the child never blocks on a full pipe while it shuts down.
    char buffer[4096];
    while (::read(child.out, buffer, sizeof buffer) > 0) {
    }
    ::close(child.out);
    int status = 0;
    if (::waitpid(child.pid, &status, 0) != child.pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<double> TimeHelp(const std::string& exe) {
    const auto start = Clock::now();
    auto child = Spawn(exe, {"--help"});
    if (!child) return std::nullopt;
    std::string log;
    Watch(*child, start, {}, log, false);
    const int code = Finish(*child, false);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (code != 0 || log.find("usage: delvmar") == std::string::npos) return std::nullopt;
    return seconds;
}

struct StartTimes {
    double launch = -1, main = -1;
};

std::optional<StartTimes> TimeStart(const std::string& exe, const fs::path& data) {
    const auto start = Clock::now();
    auto child = Spawn(exe, {"--headless", "--data", data.string()});
    if (!child) return std::nullopt;
    std::string log;
    const auto at = Watch(*child, start, {kLaunchLine, kMainLine}, log, true);
    Finish(*child, true);
    if (at[0] < 0 || at[1] < 0) {
        std::fprintf(stderr, "The start never reached the Main scene:\n%s\n", log.c_str());
        return std::nullopt;
    }
    return StartTimes{at[0], at[1]};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: delvmar_startup_bench <delvmar> <work folder> [pairs]\n");
        return 2;
    }
    const std::string exe = argv[1];
    const fs::path work = argv[2];
    const int pairs = argc > 3 ? std::max(1, std::atoi(argv[3])) : (kChecks ? 21 : 1);
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        ::setenv(proxy, "http://127.0.0.1:9", 1);  // no network: nothing waits on a real server
    std::error_code ec;
    fs::remove_all(work, ec);
    fs::create_directories(work / "data", ec);

    // The player's second start is measured: the first one makes the save and fills the caches.
    if (!TimeStart(exe, work / "data")) return 1;

    std::vector<double> help, launch, main, launchRatio, mainRatio;
    for (int i = 0; i < pairs; ++i) {
        std::optional<double> h;
        std::optional<StartTimes> s;
        if (i % 2 == 0) {
            h = TimeHelp(exe);
            s = TimeStart(exe, work / "data");
        } else {
            s = TimeStart(exe, work / "data");
            h = TimeHelp(exe);
        }
        if (!h || !s) {
            std::fprintf(stderr, "A run failed\n");
            return 1;
        }
        help.push_back(*h);
        launch.push_back(s->launch);
        main.push_back(s->main);
        launchRatio.push_back(s->launch / *h);
        mainRatio.push_back(s->main / *h);
    }
    const double launchMedian = Median(launchRatio), mainMedian = Median(mainRatio);
    std::printf("start-up over %d interleaved pairs (medians): --help %.2f ms (floor), LaunchGame %.2f ms, Main loaded %.2f ms\n",
                pairs, Median(help) * 1e3, Median(launch) * 1e3, Median(main) * 1e3);
    std::printf("ratio LaunchGame/--help %.2f (limit %.1f), Main/--help %.2f (limit %.1f)%s\n", launchMedian, kLaunchLimit,
                mainMedian, kMainLimit, kChecks ? "" : " (not checked in this build)");
    std::fflush(stdout);
    if (kChecks && (launchMedian > kLaunchLimit || mainMedian > kMainLimit)) {
        std::fprintf(stderr, "FAILED: start-up beyond its limit\n");
        return 1;
    }
    return 0;
}
