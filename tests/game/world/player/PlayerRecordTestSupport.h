#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/TrustedTime.h"
#include "game/world/player/GamePlayersManager.h"
#include "tests/framework/FrameworkFakes.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace playertest {

// A game test on a valid trusted clock that counts the record's answers.
class PlayerRecordTest : public gametest::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        clock_.valid = true;
        clock_.offline = false;
        Korvel::Delvmar::TrustedTime::SetClockForTests(&clock_);
    }
    // The save list the record hands in at a save.
    nlohmann::ordered_json SavedList() {
        Korvel::Delvmar::Managers::EventManager::SaveGameEvent();
        return Korvel::Delvmar::Save::SaveCreator::save()["save"][0][Korvel::Delvmar::GamePlayersManager::kSaveKey];
    }
    Block<> OnSuccess() {
        return [this] { ++successes_; };
    }
    FailBlock OnFail() {
        return [this](int64_t code, const std::string&) { failures_.push_back(code); };
    }

    fakes::FakeTimeModule clock_;
    int successes_ = 0;
    std::vector<int64_t> failures_;
};

}  // namespace playertest
