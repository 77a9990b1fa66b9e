// Runs delvmar headless against a loopback time endpoint and checks that the quit save recorded the
// confirmed time; then runs it with the shipped settings, which go on offline and record none; then
// with the backend SDK and the game server on the loopback too: a new player is created on the game
// server and the quit save keeps the id it answered.
//   delvmar_headless_backend_driver <delvmar> <source dir> <work dir>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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

constexpr int64_t kServed = 1'750'000'000;
constexpr const char* kTimeKey = "HeadlessDriverK1";  // the endpoint's verification constant
constexpr const char* kPath = "/api/gettime";

int failures = 0;

void Check(bool ok, const std::string& what) {
    if (!ok) {
        std::cerr << "FAILED: " << what << "\n";
        ++failures;
    }
}

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// The run's whole output (stdout and stderr).
std::string RunDelvmar(const std::string& command) {
    std::string out;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    const int status = ::pclose(pipe);
    Check(status == 0, "delvmar exited with status " + std::to_string(status));
    return out;
}

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A feature's record in the save document: the file is a 32-digit tag followed by Base64 JSON.
std::optional<ordered_json> SavedRecord(const fs::path& dataDir, const std::string& key) {
    auto text = ReadFile(dataDir / "main.state");
    if (!text || text->size() < 32) return std::nullopt;
    auto json = Security::FromBase64(text->substr(32));
    if (!json) return std::nullopt;
    auto document = ordered_json::parse(*json, nullptr, false);
    std::optional<ordered_json> found;
    std::function<void(const ordered_json&)> search = [&](const ordered_json& node) {
        if (found) return;
        if (node.is_object()) {
            for (auto it = node.begin(); it != node.end(); ++it) {
                if (it.key() == key && it->is_object()) {
                    found = *it;
                    return;
                }
                search(*it);
            }
        } else if (node.is_array()) {
            for (const auto& element : node) search(element);
        } else if (node.is_string()) {
            // Entries may hold their data as JSON text.
            auto inner = ordered_json::parse(node.get<std::string>(), nullptr, false);
            if (inner.is_structured()) search(inner);
        }
    };
    search(document);
    return found;
}

std::optional<ordered_json> SavedClock(const fs::path& dataDir) { return SavedRecord(dataDir, "chrnmtr"); }

// The game's saved player record: the "player" element of the game entry's list "playerData".
std::optional<ordered_json> SavedPlayer(const fs::path& dataDir) {
    auto text = ReadFile(dataDir / "main.state");
    if (!text || text->size() < 32) return std::nullopt;
    auto json = Security::FromBase64(text->substr(32));
    const auto document = ordered_json::parse(json.value_or(""), nullptr, false);
    if (!document.is_object() || !document.contains("gm") || !document["gm"].contains("save")) return std::nullopt;
    for (const auto& record : document["gm"]["save"]) {
        if (!record.is_object() || record.value("key", "") != "game" || !record.contains("data")) continue;
        ordered_json data = record["data"];
        if (data.is_string()) data = ordered_json::parse(data.get<std::string>(), nullptr, false);
        if (!data.is_object() || !data.contains("save") || !data["save"].is_array()) return std::nullopt;
        for (const auto& list : data["save"]) {
            if (!list.is_object() || !list.contains("playerData") || !list["playerData"].is_array()) continue;
            for (const auto& element : list["playerData"])
                if (element.is_object() && element.contains("player") && element["player"].is_object())
                    return element["player"];
        }
    }
    return std::nullopt;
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
    fs::remove_all(work);
    fs::create_directories(work);
    // The endpoint is on the loopback: no proxy in between.
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);

    fixtures::FakeServer server;
    server.Handle(kPath, [](const fixtures::RecordedRequest& request) {
        const std::string time = std::to_string(kServed);
        const std::string salt = request.Field("rand_key").value_or("");
        const std::string key = Security::GetMD5Hash(time + salt + kTimeKey, Security::MD5Format::lower);
        return fixtures::Answer::Json({{"response", {{"time", time}, {"out_key", key}}}});
    });

    // The shipped settings with the clock pointed at the endpoint and no offline play.
    auto shipped = ReadFile(source / "assets" / "settings" / "settings.json");
    Check(shipped.has_value(), "the shipped settings are readable");
    ordered_json settings = ordered_json::parse(shipped.value_or("{}"), nullptr, false);
    auto& params = settings["framework"]["chronometer"]["timeModuleParams"];
    params["url"] = server.Url(kPath);
    params["apiKey"] = kTimeKey;
    params["workWithoutInternet"] = false;
    const fs::path settingsFile = work / "settings.json";
    std::ofstream(settingsFile) << settings.dump(2);

    const fs::path confirmed = work / "confirmed";
    std::string out = RunDelvmar(Quote(delvmar) + " --headless --frames 600 --settings " + Quote(settingsFile) +
                                 " --data " + Quote(confirmed));
    std::cout << out;
    Check(out.find("Chronometer Feature: Initialized") != std::string::npos, "the clock feature started");
    Check(out.find("LaunchGame") != std::string::npos, "the run reached the game");
    Check(server.RequestCount() >= 1, "the time endpoint was asked");
    auto clock = SavedClock(confirmed);
    Check(clock.has_value(), "the quit save holds \"chrnmtr\"");
    if (clock) {
        const std::string saved = clock->value("ltsvtm", std::string());
        const int64_t at = std::atoll(saved.c_str());
        Check(at >= kServed && at <= kServed + 10, "\"ltsvtm\" " + saved + " lies in the served time + 10 s");
    }

    const fs::path offline = work / "offline";
    out = RunDelvmar(Quote(delvmar) + " --headless --frames 300 --data " + Quote(offline));
    std::cout << out;
    Check(out.find("LaunchGame") != std::string::npos, "the shipped settings reach the game");
    clock = SavedClock(offline);
    Check(clock.has_value() && clock->value("ltsvtm", std::string()) == "NULL",
          "the shipped settings record no confirmed time");
    // The clans start with the app; a new player is not registered and nothing warns.
    Check(out.find("Clans Feature: Initialized") != std::string::npos, "the clans feature started");
    Check(out.find("[warning] ClanCore") == std::string::npos, "the clans wrote no warning");
    auto clans = SavedRecord(offline, "clns");
    std::string keys;
    if (clans)
        for (auto it = clans->begin(); it != clans->end(); ++it) keys += (keys.empty() ? "" : ",") + it.key();
    Check(keys == "rgstrd,evntsCr,wrhs", "\"clns\" has the keys rgstrd,evntsCr,wrhs: " + keys);
    Check(clans && clans->value("rgstrd", true) == false, "\"rgstrd\" is false");
    const std::string fresh = R"({"rgstrd":false,"evntsCr":{"bttlEvnt":{"rwrd_id":"0","rwrd_top_key":"0",)"
                              R"("lst_top_anltcs_key":"0"}},"wrhs":{"rqst_blck_tm":0,"out_dnts":[],"in_dnts":[]}})";
    Check(clans && clans->dump() == fresh, "\"clns\" of a fresh folder is " + fresh + ": " + (clans ? clans->dump() : ""));

    // The backend SDK online (its start-up checks answered) and the game server's address in a copy
    // of the assets: the new player is created there once.
    for (const char* path : {"/firstcheck", "/appcheck", "/version/check", "/privacy/agreement"})
        server.Always(path, fixtures::Answer::Envelope(ordered_json::object()));
    server.Always("/gs/player/create", fixtures::Answer::Envelope({{"player_id", "77"}, {"privk", "pk77"}}));
    server.Always("/gs/player/update", fixtures::Answer::Envelope(ordered_json::object()));
    const fs::path assets = work / "assets";
    fs::copy(source / "assets", assets, fs::copy_options::recursive);
    std::ofstream(assets / "defaults" / "gameserver_params.json") << ordered_json{{"server", server.Url("/gs")}}.dump();
    settings["framework"]["ovra"]["ovraConfiguration"]["apiUrl"] = server.Url("");
    std::ofstream(settingsFile) << settings.dump(2);
    const fs::path online = work / "game_server";
    out = RunDelvmar(Quote(delvmar) + " --headless --frames 600 --settings " + Quote(settingsFile) + " --assets " +
                     Quote(assets) + " --data " + Quote(online));
    std::cout << out;
    Check(out.find("LaunchGame") != std::string::npos, "the online run reached the game");
    size_t creates = 0;
    for (const auto& request : server.Requests()) creates += request.path == "/gs/player/create" ? 1 : 0;
    Check(creates == 1, "\"player/create\" reached the game server once, got " + std::to_string(creates));
    auto player = SavedPlayer(online);
    Check(player.has_value() && player->value("lp_pid", std::string()) == "77",
          "the quit save's \"playerData\" holds the player with \"lp_pid\" 77: " + (player ? player->dump() : ""));

    if (failures == 0) fs::remove_all(work);
    std::cout << (failures == 0 ? "delvmar_headless_backend: passed\n" : "delvmar_headless_backend: failed\n");
    return failures == 0 ? 0 : 1;
}
