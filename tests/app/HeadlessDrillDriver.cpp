// Runs `delvmar --headless` twice on one data folder and checks that the drill completes the save:
//   delvmar_headless_drill_driver <delvmar> <work folder> <game_config.json>
// Run 1 (fresh): the game's entry holds "D" with the level-1 drill bit's "abs" (its "offline_speed").
// Run 2 (on run 1's data): the game is restored through LoadGame, so the loop controller and the
// spawn timers, the shop and the locations log their loads ("Game Controller", "SpawnTime", "Shop",
// "LocationController"), and the depth bar shows ("DepthFlasher"), with no error.
// Exit 0 when every check holds; the failed checks are printed.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/DriverSupport.h"

using namespace driver;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " <delvmar> <work folder> <game_config.json>\n";
        return 2;
    }
    const std::string exe = argv[1];
    const fs::path work = argv[2];
    FreshFolder(work);
    NoNetwork();
    const Json config = Json::parse(ReadAll(argv[3]), nullptr, false);
    const Json offlineSpeed = config.is_object() ? config["Detail"]["Boer"][0]["offline_speed"] : Json();
    const fs::path data = work / "data";

    const int first = Run(exe, {"--headless", "--frames", "180", "--data", data.string()}, work / "first.log");
    const std::string firstLog = ReadAll(work / "first.log");
    Check(first == 0, "the first run exits 0 (got " + std::to_string(first) + ")");
    Check(Has(firstLog, "Save not found!"), "the first run starts fresh");
    const Json lists = GameLists(data);
    Check(offlineSpeed.is_number() && lists.value("D", Json()) == Json::array({Json{{"abs", offlineSpeed}}}),
          "the entry holds \"D\" with the bit's \"abs\" " + offlineSpeed.dump() + ": " + lists.value("D", Json()).dump());
    for (const char* key : {"GC", "SHP", "LC", "S", "TSC", "BSC"})
        Check(lists.contains(key), std::string("the entry holds \"") + key + "\"");
    if (failures > 0) std::cerr << firstLog;

    const int before = failures;
    const int second = Run(exe, {"--headless", "--frames", "180", "--data", data.string()}, work / "second.log");
    const std::string secondLog = ReadAll(work / "second.log");
    Check(second == 0, "the second run exits 0 (got " + std::to_string(second) + ")");
    Check(Has(secondLog, "Game Controller"), "the second run restores the loop controller through LoadGame");
    Check(Has(secondLog, "SpawnTime"), "the second run restores the spawn timers through LoadGame");
    Check(Has(secondLog, "Shop: Shop") && !Has(firstLog, "Shop: Shop"), "only the second run restores the shop through LoadGame");
    Check(Has(secondLog, "LocationController") && !Has(firstLog, "LocationController"),
          "only the second run restores the locations through LoadGame");
    Check(Has(secondLog, "DepthFlasher"), "the second run shows the depth bar");
    Check(!Has(secondLog, "[error]"), "the second run logs no error");
    if (failures > before) std::cerr << secondLog;
    return failures == 0 ? 0 : 1;
}
