/*
 * Prepares saved games and a small configuration for testing what the game works out for the time
 * a player was away. A test fills in a SavedGame, and StartUp or Resume turns it into a JSON save,
 * hands it to SaveCreator and runs an OfflineController over it. The results come back through the
 * LoadGame event, which the fixture copies into a list, and through a count of ColdStart events.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/offline/OfflineController.h"
#include "game/core/save/GameSave.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace offlinetest {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

// Three locations (0, 1 and 2 km), two resources (open at 0 and 2 km), one depth-change row at
// 1 km, big chests at 1 and 3 km, ladles x1 and x2.
inline Json SmallConfig() {
    // The beam values differ in each location (100, 120 and 300 for the king beam, for instance),
    // so a result shows which row it was taken from. The four spawn times differ for the same use.
    return Json::parse(R"({
      "Spawn": {"beam_spawn_time": 5, "chests_start_spawn_km": 0, "chests_spawn_time": 3,
                "boxes_start_spawn_km": 1, "boxes_spawn_time": 4, "booster_start_spawn_km": 1, "booster_spawn_time": 6},
      "Resources": [{"id": 1, "type": "Stone", "start_loot_count": 1, "open_deep_km": 0},
                    {"id": 2, "type": "Coal", "start_loot_count": 2, "open_deep_km": 2}],
      "Resource_deep_change": [{"kilometer": 1, "1": 1, "2": 3}],
      "Drop": [{"id": 1, "spawn_km": []}, {"id": 2, "spawn_km": [1, 3]}],
      "Detail": {"Ladles": [{"lvl": 1, "ladle_multiplier": 1}, {"lvl": 2, "ladle_multiplier": 2}]},
      "Location": [
        {"id": 0, "start_km": 0, "earth_rigidity_percent": 0, "king_beam_health": 100, "small_beam_health": 3, "big_beam_fuckup_time": 50},
        {"id": 1, "start_km": 1, "earth_rigidity_percent": 0.5, "king_beam_health": 120, "small_beam_health": 4, "big_beam_fuckup_time": 40},
        {"id": 2, "start_km": 2, "earth_rigidity_percent": 0, "king_beam_health": 300, "small_beam_health": 5, "big_beam_fuckup_time": 30}]
    })");
}

// One saved game's lists, as the components write them.
struct SavedGame {
    double deep = 0;
    double drillPerMinute = 600;  // 10 m/s
    // Leave it empty to write a save with no ladle entry at all, which is not the same as level 1.
    std::optional<int> ladleLevel = 1;
    double capacity = 1000;
    double stored = 0;
    int location = 0;
    bool bigBeam = false, smallBeam = false;
    double beamHealth = 0, gasTime = 0;
    // The values all differ, so a mix-up between two timers shows in a result.
    int smallBeamTimer = 1000, boxTimer = 7, chestTimer = 9, boosterTimer = 11;
    bool bigChest = false;
    int chestDelay = 0;

    // Builds the save as a list of sections, each an object with one key that holds a list of
    // small objects. nlohmann can read a brace list of pairs as an object, so Json::array is
    // spelled out for each list.
    Json Entry() const {
        Json garage = Json::array({Json{{"eld", 1}}, Json{{"bld", 1}}});
        if (ladleLevel) garage.push_back(Json{{"lld", *ladleLevel}});
        Json beams = Json::array({Json{{"bbsk", bigBeam}}, Json{{"sbsk", smallBeam}}});
        // Beam health and gas time are written only while a beam stands, so setting them without
        // either beam flag has no effect on the save.
        if (bigBeam || smallBeam) {
            beams.push_back(Json{{"bhk", beamHealth}});
            beams.push_back(Json{{"gtk", gasTime}});
        }
        Json kinds = Json::array({Json{{"Stone", Json{{"cnt", stored}, {"nlck", true}}}}});
        // In the TSC section the key bstk occurs twice, first with the box timer and last with the
        // booster timer. They are separate objects, so both are kept and only their order tells
        // them apart.
        return Json{{"time", "1"}, {"version", 1}, {"fst", 0},
                    {"save", Json::array({
                                 Json{{"D", Json::array({Json{{"abs", drillPerMinute}}})}},
                                 Json{{"G", garage}},
                                 Json{{"S", Json::array({Json{{"g", 0}}, Json{{"stock", capacity}}, Json{{"sbch", bigChest}},
                                                          Json{{"R", Json{{"R", kinds}}}}})}},
                                 Json{{"GC", Json::array({Json{{"dd", deep}}})}},
                                 Json{{"BSC", beams}},
                                 Json{{"LC", Json::array({Json{{"alvld", 1}}, Json{{"ald", location}}})}},
                                 Json{{"SHP", Json::array({Json{{"sbs", 0}}, Json{{"cddk", chestDelay}}, Json{{"lbtdk", 30}},
                                                            Json{{"lcdk", 2}}, Json{{"lrtdk", 40}}})}},
                                 Json{{"TSC", Json::array({Json{{"sbst", smallBeamTimer}}, Json{{"bstk", boxTimer}},
                                                            Json{{"cstk", chestTimer}}, Json{{"bstk", boosterTimer}}})}},
                             })}};
    }
};

class OfflineTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Use(SmallConfig());
        EventManager::LoadGame.Subscribe([this](const OfflineCalcData& ocd) { loads.push_back(ocd); });
        EventManager::ColdStart.Subscribe([this] { ++coldStarts; });
    }
    // Call this before StartUp or Resume, as both hand the current configuration to the controller
    // they build.
    void Use(const Json& config) { config_ = std::make_unique<GameConfigurationManager>(config); }
    // The start-up run over this save.
    std::unique_ptr<OfflineController> StartUp(const SavedGame& game, int64_t seconds) {
        // The save goes in first, because building the controller is itself the start-up run.
        Save::SaveCreator::Load(game.Entry());
        return std::make_unique<OfflineController>(seconds, *config_);
    }
    // A controller whose start-up found no save, then a resume over this save.
    std::unique_ptr<OfflineController> Resume(const SavedGame& game, int64_t seconds) {
        // Loading null clears any save, so the start-up finds nothing. The game is then set as the
        // resave, which must happen before ReloadGame.
        Save::SaveCreator::Load(nullptr);
        auto controller = std::make_unique<OfflineController>(0, *config_);
        Save::SaveCreator::setResave(game.Entry());
        controller->ReloadGame(seconds);
        return controller;
    }
    // Needs at least one LoadGame event to have been raised, as there is no last element in an
    // empty list.
    const OfflineCalcData& Last() const { return loads.back(); }

    std::unique_ptr<GameConfigurationManager> config_;
    std::vector<OfflineCalcData> loads;
    int coldStarts = 0;
};

}  // namespace offlinetest
