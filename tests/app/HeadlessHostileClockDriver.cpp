// Runs delvmar headless against a loopback time endpoint that signs the largest 64-bit time: the run
// refuses the answer, goes on with the device's time, quits with exit code 0 and writes its quit
// save, whose cloud copy records a played time within a minute of the frames actually run.
//   delvmar_headless_hostile_clock_driver <delvmar> <source dir> <work dir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/core/Security.h"
#include "tests/fixtures/FakeServer.h"

namespace {

namespace fs = std::filesystem;
using Korvel::Utils::Security;
using nlohmann::ordered_json;

// Kept as text because the same characters go into the JSON answer and into the signed hash; a
// different spelling of the number would break the signature.
constexpr const char* kServed = "9223372036854775807";
// Shared by both sides: the fake endpoint signs with it and the settings hand it to delvmar as
// "apiKey". They must match, so that the answer is judged by its time and not turned down for its
// signature.
constexpr const char* kTimeKey = "HostileClockK3y1";
constexpr const char* kPath = "/api/gettime";
constexpr int kFrames = 1800;  // 30 s of game time at 60 frames a second

// Decides the exit code and whether the work folder is kept at the end.
int failures = 0;

// Counts a failure and goes on, so one run reports every check that fails.
void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::cerr << "FAILED: " << what << "\n";
        ++failures;
    }
}

// The command goes through a shell, so a path with spaces has to be quoted to stay one argument.
std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <delvmar> <source dir> <work dir>\n";
        return 2;
    }
    const std::string delvmar = argv[1];
    const fs::path source = argv[2];
    const fs::path work = argv[3];
    // Files left by an earlier run could satisfy the checks for main.state and the cloud copy, so
    // the folder starts empty.
    fs::remove_all(work);
    fs::create_directories(work);
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);

    fixtures::FakeServer server;
    // The signature is the lower-case MD5 of time, salt and key joined in that order. The salt
    // comes from the request's "rand_key", so it has to be computed for each request.
    server.Handle(kPath, [](const fixtures::RecordedRequest& request) {
        const std::string salt = request.Field("rand_key").value_or("");
        const std::string key = Security::GetMD5Hash(std::string(kServed) + salt + kTimeKey, Security::MD5Format::lower);
        return fixtures::Answer::Json({{"response", {{"time", kServed}, {"out_key", key}}}});
    });

    auto shipped = ReadFile(source / "assets" / "settings" / "settings.json");
    Check(shipped.has_value(), "the shipped settings are readable");
    // An unreadable file is replaced by an empty object, which the lookups below fill in; the
    // failure is already counted.
    ordered_json settings = ordered_json::parse(shipped.value_or("{}"), nullptr, false);
    auto& params = settings["framework"]["chronometer"]["timeModuleParams"];
    params["url"] = server.Url(kPath);
    params["apiKey"] = kTimeKey;
    const fs::path settingsFile = work / "settings.json";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // delvmar starts.
    std::ofstream(settingsFile) << settings.dump(2);

    const fs::path data = work / "data";
    const std::string command = Quote(delvmar) + " --headless --frames " + std::to_string(kFrames) + " --settings " +
                                Quote(settingsFile.string()) + " --data " + Quote(data.string()) + " 2>&1";
    std::string out;
    // Output is read until the child closes its end, and only then does pclose collect the status.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe != nullptr) {
        char buffer[4096];
        size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    }
    // This is a wait status, not a plain exit code: 0 means a normal exit with code 0, and -1
    // stands for a pipe that never opened.
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    std::cout << out;
    Check(status == 0, "delvmar exited with status " + std::to_string(status));
    Check(server.RequestCount() >= 1, "the time endpoint was asked");
    Check(out.find("lies outside the sane window") != std::string::npos, "the largest time was refused");
    // The undefined behaviour sanitizer prints this phrase, for example on a signed overflow in
    // arithmetic with the largest time.
    Check(out.find("runtime error") == std::string::npos, "no sanitizer report");
    Check(out.find("Step: quit save") != std::string::npos, "the quit save ran");
    Check(fs::exists(data / "main.state"), "the quit save wrote main.state");

    // The desktop cloud copy: its first line holds the metadata with the played time.
    std::optional<int64_t> played;
    // The directory iterator throws on a missing folder; skipping it leaves the played time empty,
    // which the check below reports.
    if (fs::exists(data / "cloud"))
        for (const auto& entry : fs::recursive_directory_iterator(data / "cloud")) {
            if (entry.path().filename() != "current.snapshot") continue;
            const auto text = ReadFile(entry.path()).value_or("");
            // Without a line break, find returns npos and the whole text is parsed.
            const auto meta = ordered_json::parse(text.substr(0, text.find('\n')), nullptr, false);
            if (meta.is_object() && meta.contains("playedTimeMillis") && meta["playedTimeMillis"].is_number_integer())
                played = meta["playedTimeMillis"].get<int64_t>();
        }
    Check(played.has_value(), "the cloud copy was written with a played time");
    // 1800 frames * 1000 / 60 gives 30000 ms. The window below would then start at -30000, so the
    // separate test against 0 sets the lower limit and 0 to 90000 ms passes.
    const int64_t session = int64_t{kFrames} * 1000 / 60;
    if (played) {
        std::cout << "cloud copy played time: " << *played << " ms, session " << session << " ms\n";
        Check(*played >= 0 && *played <= session + 60'000 && *played >= session - 60'000,
              "the cloud copy's played time lies within a minute of the session");
    }
    // After a failure the folder stays, with the settings and the data the run wrote.
    if (failures == 0) fs::remove_all(work);
    std::cout << (failures == 0 ? "delvmar_headless_hostile_clock: passed\n" : "delvmar_headless_hostile_clock: failed\n");
    return failures == 0 ? 0 : 1;
}
