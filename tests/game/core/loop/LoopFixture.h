/*
 * Builds a small running drill loop for tests out of real depth and game controllers and fake
 * neighbours. Set-up loads the shipped configuration and installs a controllable clock; a test may
 * swap the configuration, then builds the scene, runs a first frame so the controllers start, and
 * drives further frames. The fakes record what the loop asks of them, and the fixture's pointers
 * let a test read or change the controllers directly.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/loop/DeepController.h"
#include "game/core/loop/GameController.h"
#include "game/core/loop/PowerController.h"
#include "platform/engine/GameObject.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace looptest {

using namespace Korvel::Delvmar;
using Managers::EventManager;
using Json = nlohmann::ordered_json;

// A missing file leaves the text empty, and the parse then throws, so a wrong source directory
// fails the test instead of running it on an empty configuration.
inline Json ShippedConfig() {
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "defaults" / "game_config.json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
}

// The trusted clock with a chosen time since the last save.
class AwayClock : public fakes::FakeTimeModule {
public:
    int64_t TimeFromLastSave() override { return away; }
    // The clock is handed over by pointer, so a test can change this in mid-run, for example to 7
    // just before a resume.
    int64_t away = 0;
};

class FakeCave : public engine::Component, public ICaveScroll {};

class FakeSpawner : public engine::Component, public ILoopSpawner {
public:
    void ResFieldGenerator(bool full) override { fields.push_back(full); }
    void CheckRedyLoot() override { ++checks; }
    std::vector<Drop::Loot*> AppearedResources() const override { return {}; }
    void SetResSpawnDelay(double speed) override { delay = speed; }
    // One entry per field request, in order, so a test can check both the flag and that no second
    // field was made.
    std::vector<bool> fields;
    int checks = 0;
    // Stays at -1 until a delay is set.
    double delay = -1;
};

// The loop's scene pieces on the shipped configuration, the clock at a chosen time away.
class LoopTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        UseConfig(ShippedConfig());
        TrustedTime::SetClockForTests(&clock);
    }
    void UseConfig(const Json& config) {
        // The reset comes before the new text, so a test can replace the configuration already
        // loaded in set-up.
        GameConfigurationManager::ResetForTests();
        LocalizeAndConfigPas::SetConfigurationFile(config.dump());
        ASSERT_FALSE(GameConfigurationManager::Instance().UsesDefault());
    }
    // The counter with cells, the cave, a spawner and the loop controller (whose start runs at
    // the first frame).
    void MakeLoop(int cells = 4) {
        cave = engine::GameObject::Create("Cave")->AddComponent<FakeCave>();
        spawner = engine::GameObject::Create("Spawner")->AddComponent<FakeSpawner>();
        auto* counter = engine::GameObject::Create("Counter");
        depth = counter->AddComponent<DeepController>();
        for (int i = 0; i < cells; ++i) {
            auto* cell = engine::GameObject::Create("Cell", counter);
            // Cell 0 is the units digit at x = 0 and each further cell sits 25 to the left, so
            // cell 3 is at -75.
            cell->SetLocalPosition({-25.0f * static_cast<float>(i), 0, 0});
            auto* text = cell->AddComponent<ui::Text>();
            text->SetText("0");
            depth->unitList.emplace_back(text);
        }
        stones = engine::GameObject::Create("Stones");
        game = engine::GameObject::Create("Game")->AddComponent<GameController>();
        // The links are set by hand before the first frame, as the controllers start in it.
        game->caveController = cave;
        game->spawner = spawner;
        game->deepController = depth;
        game->stoneEmitter = stones;
        depth->gameController = game;
    }
    // The loop running: started, unpaused, with the drill's speed per second.
    void RunningAt(float metresPerSecond) {
        MakeLoop();
        // The start step leaves the game paused, so this frame must come before the unpause.
        Frame();
        game->GameUnpause();
        game->EditDrillSpeed(metresPerSecond, 0.0, true);
    }
    void Frame(double dt = 0.1) { Frames(1, dt); }
    std::string Cells() const {
        std::string shown;
        // Units come first in the list, so reading it backwards gives the number as shown: cells
        // 1, 0, 0, 3 read "3001".
        for (auto it = depth->unitList.rbegin(); it != depth->unitList.rend(); ++it) shown += (*it)->GetText();
        return shown;
    }

    AwayClock clock;
    FakeCave* cave = nullptr;
    FakeSpawner* spawner = nullptr;
    DeepController* depth = nullptr;
    GameController* game = nullptr;
    engine::GameObject* stones = nullptr;
};

}  // namespace looptest
