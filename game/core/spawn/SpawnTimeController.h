#pragma once

#include <functional>

#include "game/core/config/GameConfiguration.h"
#include "game/core/state/OfflineCalcData.h"
#include "game/core/timers/CountdownTimer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

class GameController;
namespace Drop {
class Booster;
}

// Decides when things appear in the cave: the small beam, chest, box and booster countdowns
// (the last three from their configured depths), their remainders in list "TSC", and a
// half-second check whether the brilliant may appear. It only raises events; the spawners act.
class SpawnTimeController : public engine::Component {
public:
    engine::Ref<GameController> gameController;  // the configuration's source (the shared one without)
    // Whether an interstitial and a rewarded advert are ready; without it no brilliant appears.
    std::function<bool()> advertsReady;

    int32_t beamTime = 0, boxTime = 0, chestTime = 0, boosterTime = 0;
    engine::Ref<CountdownTimer> beamTimer, chestTimer, boxTimer, boosterSpawnTimer;
    engine::Ref<CountdownTimer> spawnDelayTimer, uniqResDelayTimer, bigBeamTimer, boostCounter;
    bool chestTimerIsWork = false, boxTimerIsWork = false, boostTimerIsWork = false;
    bool spawnDelayIsEnd = false;
    bool withoutUniqRes = false;
    float onlineTimeConditions = 0.0f;
    float spawnDelayTimeConditions = 0.0f;
    float withoutBrillTimeConditions = 0.0f;
    float withoutAdsTimeConditions = 0.0f;

    static constexpr double brilliantCheckPeriod = 0.5;

    void Start() override;
    void Update() override;

    void Save();
    void Load(const OfflineCalcData& ocd);
    void SpawnCheck();
    void StartBeamTimer();
    void StartChestTimer();
    void StartBoxTimer();
    void StartBoosterTimer();
    void StartSpawnDelayTimer();
    void StartUniqDelayTimer();
    // Whether every condition of the brilliant holds now.
    bool BrilliantMaySpawn() const;
    void SetBoostMultiplier(const Drop::Booster& booster);
    void ResetTimeMultiplier();

private:
    void SetConfiguration();
    void InstantiateAllTimers();
    CountdownTimer* MakeTimer(TimerType type);
    void SmallBeamDue();
    void ChestDue();
    void BoxDue();

    const GameConfigurationManager* config_ = nullptr;
    double sinceCheck_ = 0.0;
};

}  // namespace Korvel::Delvmar
