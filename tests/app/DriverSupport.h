#pragma once

// What the headless run drivers share: running `delvmar` with its output in a log file, reading
// files whole, counting failed checks and reading the save document back.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/core/Security.h"

extern char** environ;

namespace driver {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

inline int failures = 0;

inline void Check(bool ok, const std::string& what) {
    if (!ok) {
        ++failures;
        std::cerr << "FAILED: " << what << "\n";
    }
}

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// No network: every address goes to a proxy port on the loopback that accepts nothing.
inline void NoNetwork() {
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        setenv(proxy, "http://127.0.0.1:9", 1);
}

// A folder emptied for the run.
inline void FreshFolder(const fs::path& folder) {
    fs::remove_all(folder);
    fs::create_directories(folder);
}

inline bool Has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

// Runs exe with args (no shell), standard output and error into log; the exit code, or -1.
inline int Run(const std::string& exe, const std::vector<std::string>& args, const fs::path& log) {
    std::vector<std::string> all{exe};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The decoded save document of a data folder (the tag is not checked here), or null.
inline Json SavedDocument(const fs::path& data) {
    const std::string text = ReadAll(data / "main.state");
    if (text.size() <= 32) return nullptr;
    auto document = Korvel::Utils::Security::FromBase64(text.substr(32));
    if (!document) return nullptr;
    auto json = Json::parse(*document, nullptr, false);
    return json.is_object() ? json : Json();
}

// The "game" record's data in the save document (the tag is not checked here), or null.
inline Json GameEntry(const fs::path& data) {
    const Json json = SavedDocument(data);
    if (!json.is_object() || !json.contains("gm") || !json["gm"].contains("save")) return nullptr;
    for (const auto& record : json["gm"]["save"])
        if (record.is_object() && record.value("key", "") == "game") return record["data"];
    return nullptr;
}

// The lists of the "game" entry by key.
inline Json GameLists(const fs::path& data) {
    Json lists = Json::object();
    const Json game = GameEntry(data);
    if (!game.is_object() || !game.contains("save") || !game["save"].is_array()) return lists;
    for (const auto& list : game["save"])
        if (list.is_object() && list.size() == 1) lists[list.begin().key()] = list.begin().value();
    return lists;
}

}  // namespace driver
