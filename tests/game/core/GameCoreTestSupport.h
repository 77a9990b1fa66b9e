/*
 * Gives the game core tests a common fixture, in which each test gets an engine of its own and
 * starts with the game's process-wide state cleared. The statics are reset before the engine is
 * built, and again once it is gone. Time moves just when a test calls Frames, so a test decides
 * how many updates its components receive.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "game/core/config/GameConfiguration.h"
#include "game/core/drop/PointerOverUI.h"
#include "game/core/events/EventManager.h"
#include "game/core/offline/GameNotifications.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/TrustedTime.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/Engine.h"

namespace gametest {

inline void ResetGameStatics() {
    Korvel::Delvmar::Managers::EventManager::ResetForTests();
    Korvel::Delvmar::GameData::ResetForTests();
    Korvel::Delvmar::GameSettingsData::ResetForTests();
    Korvel::Delvmar::TimerFactory::ResetForTests();
    Korvel::Delvmar::LocalizeAndConfigPas::ResetForTests();
    Korvel::Delvmar::GameConfigurationManager::ResetForTests();
    Korvel::Delvmar::Save::SaveCreator::ResetForTests();
    Korvel::Delvmar::MySaveManager::ResetForTests();
    Korvel::Delvmar::TrustedTime::ResetForTests();
    Korvel::Delvmar::GameNotifications::ResetForTests();
    Korvel::Delvmar::PointerOverUI::ResetForTests();
}

// A fresh engine per test with the game's static holders reset before and after.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGameStatics();
        engine::EngineOptions options;
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "game-core";
        engine_ = std::make_unique<engine::Engine>(options);
    }
    void TearDown() override {
        // The engine must go before the reset: a component destroyed with it can still write to a
        // static, as GameSceneSaveGate does, and that value would otherwise reach the next test.
        engine_.reset();
        ResetGameStatics();
    }
    void Frames(int count, double dt) {
        for (int i = 0; i < count; ++i) engine_->Tick(dt);
    }
    engine::Engine& Engine() { return *engine_; }

private:
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace gametest
