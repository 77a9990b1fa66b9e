// Plays a minute of the game twice on one data folder with nobody at the screen:
//   delvmar_headless_play_driver <delvmar> <work folder> <assets folder>
// Run 1 (fresh, 3600 frames): the drill digs ("GC" "dd" > 0), the stone reaches the storage
// ("Stone" "cnt" > 0), "D" "abs" is the first "Boer" row's "offline_speed" of the shipped
// configuration, and the full storage is scheduled as a local notification (notifications.json).
// Run 2 (on run 1's data): the game is restored through LoadGame ("Game Controller", "Garage",
// "SpawnTime" in the log) and saves a depth at least as deep, with no error.
// Exit 0 when every check holds; the failed checks are printed.

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/DriverSupport.h"

using namespace driver;

namespace {

// The English text of a key in a localisation table (key,description,English per line).
std::string LocalisedText(const std::string& table, const std::string& key) {
    std::istringstream lines(table);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + ",", 0) != 0) continue;
        const size_t comma = line.find(',', key.size() + 1);
        if (comma == std::string::npos) return {};
        std::string text = line.substr(comma + 1);
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
        return text;
    }
    return {};
}

// The value under key in a saved list of single-key objects, or null.
Json ListValue(const Json& list, const std::string& key) {
    if (!list.is_array()) return nullptr;
    for (const auto& value : list)
        if (value.is_object() && value.contains(key)) return value[key];
    return nullptr;
}

// The saved depth, or -1.
double SavedDepth(const Json& lists) {
    const Json depth = ListValue(lists.value("GC", Json()), "dd");
    return depth.is_number() ? depth.get<double>() : -1.0;
}

// The stored count of a resource kind in "S" "R", or -1.
long long StoredCount(const Json& lists, const std::string& kind) {
    const Json rows = ListValue(lists.value("S", Json()), "R");
    if (!rows.is_object() || !rows.contains("R") || !rows["R"].is_array()) return -1;
    for (const auto& row : rows["R"])
        if (row.is_object() && row.contains(kind) && row[kind].value("cnt", Json()).is_number_integer())
            return row[kind]["cnt"].get<long long>();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <delvmar> <work folder> <assets folder>\n";
        return 2;
    }
    const std::string exe = argv[1];
    const fs::path work = argv[2];
    const fs::path assets = argv[3];
    FreshFolder(work);
    NoNetwork();
    const Json config = Json::parse(ReadAll(assets / "defaults" / "game_config.json"), nullptr, false);
    const Json offlineSpeed = config.is_object() ? config["Detail"]["Boer"][0]["offline_speed"] : Json();
    const std::string fullTitle = LocalisedText(ReadAll(assets / "localisation" / "game.csv"), "NOTIF_FULL_TITLE");
    if (!offlineSpeed.is_number() || fullTitle.empty()) {
        std::cerr << "cannot read the shipped configuration or localisation in " << assets << "\n";
        return 2;
    }
    const fs::path data = work / "data";
    const std::vector<std::string> args{"--headless", "--frames", "3600", "--data", data.string()};

    const int first = Run(exe, args, work / "first.log");
    const std::string firstLog = ReadAll(work / "first.log");
    Check(first == 0, "the first run exits 0 (got " + std::to_string(first) + ")");
    Check(Has(firstLog, "Save not found!"), "the first run starts fresh");
    const Json lists = GameLists(data);
    const double depth = SavedDepth(lists);
    Check(depth > 0, "\"GC\" \"dd\" > 0: " + lists.value("GC", Json()).dump());
    Check(StoredCount(lists, "Stone") > 0, "\"Stone\" \"cnt\" > 0: " + lists.value("S", Json()).dump());
    Check(ListValue(lists.value("D", Json()), "abs") == offlineSpeed,
          "\"D\" \"abs\" is the first bit's \"offline_speed\" " + offlineSpeed.dump() + ": " + lists.value("D", Json()).dump());
    const Json notifications = Json::parse(ReadAll(data / "notifications.json"), nullptr, false);
    bool fullScheduled = false;
    if (notifications.is_object() && notifications.value("scheduled", Json()).is_array())
        for (const auto& n : notifications["scheduled"])
            fullScheduled = fullScheduled || (n.is_object() && n.value("title", "") == fullTitle);
    Check(fullScheduled, "notifications.json schedules \"" + fullTitle + "\": " + notifications.dump());
    Check(!Has(firstLog, "[error]"), "the first run logs no error");
    if (failures > 0) std::cerr << firstLog;

    const int before = failures;
    const int second = Run(exe, args, work / "second.log");
    const std::string secondLog = ReadAll(work / "second.log");
    Check(second == 0, "the second run exits 0 (got " + std::to_string(second) + ")");
    for (const char* load : {"Game Controller", "Garage", "SpawnTime"})
        Check(Has(secondLog, std::string("[info] ") + load + "\n"), std::string("the second run logs \"") + load + "\"");
    const double secondDepth = SavedDepth(GameLists(data));
    Check(depth > 0 && secondDepth >= depth,
          "the second run saves a depth at least as deep: " + std::to_string(secondDepth) + " after " + std::to_string(depth));
    Check(!Has(secondLog, "[error]"), "the second run logs no error");
    if (failures > before) std::cerr << secondLog;
    return failures == 0 ? 0 : 1;
}
