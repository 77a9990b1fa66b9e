#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include "game/core/config/GameConfiguration.h"
#include "game/world/ads/AdvertServices.h"
#include "game/world/managers/NotificationsManager.h"
#include "game/world/managers/TimeManager.h"
#include "platform/engine/GameObject.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace worldtest {

inline std::string ReadSource(const std::string& relative) {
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
    void TearDown() override {
        Korvel::Delvmar::AdvertAttribution::ResetForTests();
        Korvel::Delvmar::NotificationsManager::ResetForTests();
        GameTest::TearDown();
    }
    Korvel::Delvmar::TimeManager* timeManager = nullptr;
};

}  // namespace worldtest
