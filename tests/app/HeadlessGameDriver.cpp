// Runs `delvmar --headless --frames 120` on fresh data folders and checks the game's start:
//   delvmar_headless_game_driver <delvmar> <work folder> <shipped settings.json>
// Run 1: the shipped settings: exit 0, the save document's "game" entry of "version" 1 holds
// "playerData", "S" with the shipped capacity and "brrsk" with no gem, the mining loop's "GC", the
// first location's "LC", "BSC" with no beam, the shop's "SHP", the spawn timers' "TSC", "S" listing the spawner's "Stone" in "R"; a fresh game has no save to replay. Run 2: the same without
// the chronometer feature: the player cannot be validated, the run logs the validation error and
// exits 1.
// Exit 0 when every check holds; the failed checks are printed.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/DriverSupport.h"

using namespace driver;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <delvmar> <work folder> <settings.json>\n";
        return 2;
    }
    const std::string exe = argv[1];
    const fs::path work = argv[2];
    FreshFolder(work);
    NoNetwork();
    Json settings = Json::parse(ReadAll(argv[3]), nullptr, false);
    if (!settings.is_object()) {
        std::cerr << "cannot read " << argv[3] << "\n";
        return 2;
    }

    {
        const fs::path data = work / "fresh";
        const int code = Run(exe, {"--headless", "--frames", "120", "--data", data.string()}, work / "fresh.log");
        const std::string log = ReadAll(work / "fresh.log");
        Check(code == 0, "the fresh run exits 0 (got " + std::to_string(code) + ")");
        Check(Has(log, "LaunchGame"), "the fresh run launches the game");
        const Json game = GameEntry(data);
        Check(game.is_object() && game.value("version", 0) == 1, "the \"game\" entry has \"version\" 1: " + game.dump());
        Json lists = Json::object();
        if (game.is_object() && game.contains("save") && game["save"].is_array())
            for (const auto& list : game["save"])
                if (list.is_object() && list.size() == 1) lists[list.begin().key()] = list.begin().value();
        Check(lists.value("playerData", Json()) == Json::parse(R"([{"rclc_id": ""}, {"updt_id": ""}])"),
              "the entry holds \"playerData\" without \"player\": " + game.dump());
        Check(Has(log, "Save not found!"), "a fresh game finds no save");
        std::vector<std::string> gcKeys;
        for (const auto& value : lists.value("GC", Json::array()))
            if (value.is_object() && value.size() == 1) gcKeys.push_back(value.begin().key());
        Check(gcKeys == std::vector<std::string>{"dd", "sc", "mc", "fnu", "fsss"}, "the entry holds \"GC\": " + game.dump());
        Check(lists.contains("GC") && lists["GC"].back() == Json{{"fsss", false}}, "\"fsss\" is saved false");
        // The spawn timers' remainders by position: small beam, box, chest, booster.
        std::vector<std::string> tscKeys;
        for (const auto& value : lists.value("TSC", Json::array()))
            if (value.is_object() && value.size() == 1) tscKeys.push_back(value.begin().key());
        Check(tscKeys == std::vector<std::string>{"sbst", "bstk", "cstk", "bstk"}, "the entry holds \"TSC\": " + game.dump());
        for (const char* key : {"LC", "BSC", "SHP"})
            Check(lists.contains(key), std::string("the entry holds \"") + key + "\": " + game.dump());
        // A new game stands in the first location, with no beam in the shaft yet.
        Check(lists.value("LC", Json()) == Json::parse(R"([{"alvld": 1}, {"ald": 0}])"),
              "the entry holds \"LC\" at the first location: " + lists.value("LC", Json()).dump());
        Check(lists.value("BSC", Json()) == Json::parse(R"([{"bbsk": false}, {"sbsk": false}])"),
              "the entry holds \"BSC\" with no beam: " + lists.value("BSC", Json()).dump());
        // The shop of a new game: its seven values in order, no sale, the first boost still free.
        std::vector<std::string> shpKeys;
        for (const auto& value : lists.value("SHP", Json::array()))
            if (value.is_object() && value.size() == 1) shpKeys.push_back(value.begin().key());
        const Json shp = lists.value("SHP", Json::array());
        Check(shpKeys == std::vector<std::string>{"sbs", "cddk", "lbtdk", "lcdk", "lrtdk", "fbk", "upp"} &&
                  shp[0] == Json{{"sbs", 0}} && shp[5] == Json{{"fbk", true}} && shp[6] == Json{{"upp", true}},
              "the entry holds \"SHP\" with sbs 0, fbk and upp true: " + shp.dump());
        // The economy's lists: the shipped capacity of storage level 1 and an empty gem slot.
        const Json config = Json::parse(ReadAll(fs::path(argv[3]).parent_path().parent_path() / "defaults" / "game_config.json"),
                                        nullptr, false);
        const Json capacity = config.is_object() ? config["Detail"]["Storage"][0]["capacity"] : Json();
        Json storage, gem;
        if (game.is_object() && game.contains("save") && game["save"].is_array())
            for (const auto& list : game["save"]) {
                if (list.is_object() && list.contains("S")) storage = list["S"];
                if (list.is_object() && list.contains("brrsk")) gem = list["brrsk"];
            }
        Check(capacity.is_number() && storage.is_array() && storage.size() == 4 && storage[1] == Json{{"stock", capacity}},
              "the entry holds \"S\" with \"stock\" " + capacity.dump() + ": " + storage.dump());
        Check(gem == Json::parse(R"([{"risk": false}])"), "the entry holds \"brrsk\" [{\"risk\": false}]: " + gem.dump());
        // The spawner's first resource is known to the storage from the start: "S" holds
        // {"R": {"R": [{"Stone": {...}}, ...]}}.
        bool stone = false;
        if (storage.is_array())
            for (const auto& part : storage)
                if (part.is_object() && part.contains("R") && part["R"].is_object() && part["R"].contains("R") &&
                    part["R"]["R"].is_array())
                    for (const auto& record : part["R"]["R"])
                        if (record.is_object() && record.contains("Stone")) stone = true;
        Check(stone, "\"S\" lists \"Stone\" in \"R\": " + storage.dump());
        if (failures > 0) std::cerr << log;
    }
    {
        Json noClock = settings;
        noClock["framework"]["chronometer"]["enabled"] = false;
        noClock["app"]["headlessStartupRetries"] = 1;
        std::ofstream(work / "no_clock.json") << noClock.dump(2);
        const fs::path data = work / "no_clock";
        const int before = failures;
        const int code = Run(exe, {"--headless", "--frames", "600", "--data", data.string(), "--settings",
                                   (work / "no_clock.json").string()},
                             work / "no_clock.log");
        const std::string log = ReadAll(work / "no_clock.log");
        Check(code == 1, "without the clock the run exits 1 (got " + std::to_string(code) + ")");
        Check(Has(log, "GameFullInitialize error. Code - \"-1\"; Message - \"\""), "without the clock: the validation error");
        Check(!Has(log, "LaunchGame"), "without the clock the game is not launched");
        if (failures > before) std::cerr << log;
    }
    return failures == 0 ? 0 : 1;
}
