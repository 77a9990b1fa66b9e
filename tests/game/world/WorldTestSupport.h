/*
 * Shared pieces for the world tests: a recorder of beam events, a small location table, a reader
 * for source-tree files and a fixture. BeamEvents subscribes to the static event bus in its
 * constructor and tallies what arrives, so a test creates it after the bus is reset and before the
 * action it measures. WorldTest wraps the core GameTest, loading the configuration on the way in
 * and resetting world singletons on the way out.
 */
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/world/ads/AdvertServices.h"
#include "game/world/managers/NotificationsManager.h"
#include "game/world/managers/TimeManager.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace worldtest {

// Records the drill's moves and the beam's crashes from the bus.
struct BeamEvents {
    std::vector<float> moves;
    int crashes = 0;
    int taps = 0;
    // The handlers capture this and are not unsubscribed here, so a copy would stay empty while
    // the handlers went on writing to the original.
    BeamEvents() {
        using Korvel::Delvmar::Managers::EventManager;
        EventManager::MoveThroughTheBeam.Subscribe([this](float s) { moves.push_back(s); });
        EventManager::BeamCrash.Subscribe([this] { ++crashes; });
        EventManager::TapOnBeam.Subscribe([this] { ++taps; });
    }
    float Sum() const {
        float sum = 0;
        for (float m : moves) sum += m;
        return sum;
    }
};

// A configuration of three locations starting at 0, 3 and 5 km.
inline nlohmann::ordered_json ThreeLocations() {
    nlohmann::ordered_json rows = nlohmann::ordered_json::array();
    const int startKm[] = {0, 3, 5};
    // Row i = 1, for example, has id 2, rigidity 0.1, big beam health 200, small beam health 11
    // and gas time 290.
    for (int i = 0; i < 3; ++i)
        rows.push_back({{"id", i + 1}, {"earth_rigidity_percent", 0.1 * i}, {"earth_rigidity_visual", 0.1 * i},
                        {"speed_multiplier", i + 1}, {"production_multiplier", 2 * i + 1}, {"start_km", startKm[i]},
                        {"king_beam_health", 100 * (i + 1)}, {"small_beam_health", 10 + i},
                        {"king_beam_adv_perc_damage", 0.15}, {"small_beam_adv_perc_damage", 0.25},
                        {"constant_speed", 6}, {"constant_visual_speed", 600}, {"big_beam_fuckup_time", 300 - 10 * i}});
    return {{"Location", rows}, {"Clan", {{"clan_unlock_km", 5000}}}};
}

inline std::string ReadSource(const std::string& relative) {
    // A file that cannot be opened gives an empty string, not an error.
    std::ifstream in(std::string(DELVMAR_SOURCE_DIR) + "/" + relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A game test with the shipped game configuration and the scene's time manager.
class WorldTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Korvel::Delvmar::LocalizeAndConfigPas::SetConfigurationFile(ReadSource("assets/defaults/game_config.json"));
        timeManager = engine::GameObject::Create("TimeManager")->AddComponent<Korvel::Delvmar::TimeManager>();
    }
    // World singletons go first, then the base, the reverse of SetUp.
    void TearDown() override {
        Korvel::Delvmar::AdvertAttribution::ResetForTests();
        Korvel::Delvmar::NotificationsManager::ResetForTests();
        GameTest::TearDown();
    }
    Korvel::Delvmar::TimeManager* timeManager = nullptr;
};

}  // namespace worldtest
