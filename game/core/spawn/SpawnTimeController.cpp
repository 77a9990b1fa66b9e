/*
 * Runs the countdowns behind the small beam, chest, box and booster, and polls whether a brilliant
 * may appear. Start reads the configuration, makes the timers and then starts them, because each
 * start takes its length from the configured fields. When a countdown ends it raises an
 * EventManager event. Chest and box then restart themselves, while the small beam waits for
 * BeamCrash and the booster restarts through its own event. The three "IsWork" flags keep
 * SpawnCheck from starting a countdown twice. Save writes the time left and Load puts saved
 * remainders back into the same timers.
 */
#include "game/core/spawn/SpawnTimeController.h"

#include "game/core/drop/Booster.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/state/TrustedTime.h"
#include "game/core/timers/ITimerFactory.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

using Managers::EventManager;
using Save::SaveCreator;
using Save::SaveData;

void SpawnTimeController::Start() {
    EventManager::SaveGame.Subscribe(this, &SpawnTimeController::Save);
    EventManager::LoadGame.Subscribe(this, &SpawnTimeController::Load);
    EventManager::NewKmDeep.Subscribe(this, &SpawnTimeController::SpawnCheck);
    EventManager::BeamCrash.Subscribe(this, &SpawnTimeController::StartBeamTimer);
    EventManager::BeamSpawn.Subscribe(this, [this](bool isBig, bool) {
        // A big beam freezes the small-beam countdown until it breaks.
        if (isBig && beamTimer) beamTimer->StopTimer();
    });
    EventManager::PickUpUniq.Subscribe(this, [this](Drop::UniqRes*) { StartUniqDelayTimer(); });
    EventManager::BoosterSpawn.Subscribe(this, &SpawnTimeController::StartBoosterTimer);
    SetConfiguration();
    InstantiateAllTimers();
    // Cleared before SpawnCheck below, which starts only countdowns whose flag is false.
    chestTimerIsWork = boxTimerIsWork = boostTimerIsWork = false;
    StartBeamTimer();
    SpawnCheck();
    StartSpawnDelayTimer();
    StartUniqDelayTimer();
    sinceCheck_ = 0.0;
}

void SpawnTimeController::SetConfiguration() {
    // config_ is a pointer to the manager, not a copy, so the manager must live as long as
    // SpawnCheck may run.
    config_ = gameController ? &gameController->GetConfigurationManager() : &GameConfigurationManager::Instance();
    const SpawnData& spawn = config_->spawnData;
    beamTime = spawn.beamSpawnTime;
    boxTime = spawn.boxesSpawnTime;
    chestTime = spawn.chestsSpawnTime;
    boosterTime = spawn.boosterSpawnTime;
    // Two of these values are thresholds that BrilliantMaySpawn compares directly (onlineTime,
    // withoutAdsTime); the other two are the lengths of the spawn delay and pick-up delay
    // countdowns.
    const auto& row = RowAt(config_->conditionsData.conditions, ConditionsData::brilliantRow);
    onlineTimeConditions = row.onlineTime;
    spawnDelayTimeConditions = row.dontSpawnBrillTime;
    withoutBrillTimeConditions = row.dontTouchBrillTime;
    withoutAdsTimeConditions = row.withoutAdsTime;
}

CountdownTimer* SpawnTimeController::MakeTimer(TimerType type) {
    ITimerFactory* factory = TimerFactory::Current();
    CountdownTimer* timer = factory != nullptr ? factory->GetEmptyCountdownTimer(GetGameObject(), type) : nullptr;
    // Without the scene's time manager the controller makes its countdowns itself.
    if (timer == nullptr) {
        // The replacement sits on a child object named after the type, and its type has to be set
        // by hand here.
        timer = engine::GameObject::Create(ToString(type), GetGameObject())->AddComponent<CountdownTimer>();
        timer->timerType = type;
    }
    return timer;
}

void SpawnTimeController::InstantiateAllTimers() {
    bigBeamTimer = MakeTimer(TimerType::DefaultTimer);
    boostCounter = MakeTimer(TimerType::DefaultTimer);
    boosterSpawnTimer = MakeTimer(TimerType::DefaultTimer);
    beamTimer = MakeTimer(TimerType::SmallBeamSpawnTimer);
    chestTimer = MakeTimer(TimerType::ChestSpawnTimer);
    boxTimer = MakeTimer(TimerType::DefaultTimer);
    spawnDelayTimer = MakeTimer(TimerType::DefaultTimer);
    uniqResDelayTimer = MakeTimer(TimerType::DefaultTimer);
}

// Does not restart its own countdown: StartBeamTimer runs again at BeamCrash, so the next small
// beam is timed from the break of the last one.
void SpawnTimeController::SmallBeamDue() { EventManager::BeamSpawnEvent(false, false); }

// Restarts itself after the event, so once SpawnCheck or Load has started the chest countdown it
// repeats every chestTime without another depth check.
void SpawnTimeController::ChestDue() {
    EventManager::ChestSpawnEvent();
    StartChestTimer();
}

void SpawnTimeController::BoxDue() {
    EventManager::BoxSpawnEvent();
    StartBoxTimer();
}

void SpawnTimeController::StartBeamTimer() {
    if (beamTimer) beamTimer->ResetTimer(beamTime, engine::Guarded(engine::Ref(this), [this] { SmallBeamDue(); }));
}

void SpawnTimeController::StartChestTimer() {
    chestTimerIsWork = true;
    if (chestTimer) {
        chestTimer->SetTimer(static_cast<float>(chestTime), engine::Guarded(engine::Ref(this), [this] { ChestDue(); }),
                             false, false);
    }
}

void SpawnTimeController::StartBoxTimer() {
    boxTimerIsWork = true;
    if (boxTimer) {
        boxTimer->SetTimer(static_cast<float>(boxTime), engine::Guarded(engine::Ref(this), [this] { BoxDue(); }), false,
                           false);
    }
}

void SpawnTimeController::StartBoosterTimer() {
    // Set on every restart, so a depth check that follows a BoosterSpawn event leaves the running
    // countdown alone.
    boostTimerIsWork = true;
    // The restart comes from this controller's own BoosterSpawn handler.
    if (boosterSpawnTimer) boosterSpawnTimer->ResetTimer(boosterTime, [] { EventManager::BoosterSpawnEvent(); });
}

// Runs at Start and on every NewKmDeep. Depth is turned into kilometres with a fraction: a deep of
// 2500 gives 2.5, which meets a start of 2 but not one of 3.
void SpawnTimeController::SpawnCheck() {
    if (config_ == nullptr) return;
    const SpawnData& spawn = config_->spawnData;
    const double km = GameData::deep / 1000.0;
    if (km >= spawn.chestsKmSpawnStart && !chestTimerIsWork) StartChestTimer();
    if (km >= spawn.boxesKmSpawnStart && !boxTimerIsWork) StartBoxTimer();
    if (km >= spawn.boosterSpawnStart && !boostTimerIsWork) StartBoosterTimer();
}

void SpawnTimeController::StartSpawnDelayTimer() {
    // The flag drops before the countdown starts and only its end raises it, so BrilliantMaySpawn
    // answers false for the whole delay.
    spawnDelayIsEnd = false;
    if (spawnDelayTimer) {
        spawnDelayTimer->ResetTimer(spawnDelayTimeConditions,
                                    engine::Guarded(engine::Ref(this), [this] { spawnDelayIsEnd = true; }));
    }
}

// Called at Start and at each PickUpUniq, so the waiting time counts from the latest pick-up
// rather than the first.
void SpawnTimeController::StartUniqDelayTimer() {
    withoutUniqRes = false;
    if (uniqResDelayTimer) {
        uniqResDelayTimer->ResetTimer(withoutBrillTimeConditions,
                                      engine::Guarded(engine::Ref(this), [this] { withoutUniqRes = true; }));
    }
}

void SpawnTimeController::Save() {
    // A timer that does not exist is saved as 0.
    const auto left = [](const engine::Ref<CountdownTimer>& timer) { return timer ? timer->GetTime() : 0.0f; };
    // The box and the booster share the key; the readers tell them apart by position.
    SaveCreator::Save(SaveKeys::spawnTimeControllerSaveKey,
                      {SaveData(SaveKeys::smallBeamSpawnTimeKey, left(beamTimer)),
                       SaveData(SaveKeys::boxesSpawnTimeKey, left(boxTimer)),
                       SaveData(SaveKeys::chestsSpawnTimeKey, left(chestTimer)),
                       SaveData(SaveKeys::boostSpawnTimeKey, left(boosterSpawnTimer))});
}

void SpawnTimeController::Load(const OfflineCalcData& ocd) {
    engine::LogInfo("SpawnTime");
    if (beamTimer) {
        // The saved remainder replaces the full beamTime that Start set; the callback is the usual
        // one.
        beamTimer->ResetTimer(ocd.smallBeamSpawnTime, engine::Guarded(engine::Ref(this), [this] { SmallBeamDue(); }));
    }
    if (ocd.smallBeamIsSet) EventManager::BeamSpawnEvent(false, false);
    if (!GameData::firstStart) return;
    // A restored countdown counts as started: the next depth check adds no period to it.
    if (ocd.chestSpawnTick >= 0 && chestTimer) {
        chestTimerIsWork = true;
        chestTimer->ResetTimer(ocd.chestSpawnTick, engine::Guarded(engine::Ref(this), [this] { ChestDue(); }));
    }
    if (ocd.boxesSpawnTick >= 0 && boxTimer) {
        boxTimerIsWork = true;
        boxTimer->ResetTimer(ocd.boxesSpawnTick, engine::Guarded(engine::Ref(this), [this] { BoxDue(); }));
    }
    if (ocd.boosterSpawnTick >= 0 && boosterSpawnTimer) {
        boostTimerIsWork = true;
        boosterSpawnTimer->ResetTimer(ocd.boosterSpawnTick, [] { EventManager::BoosterSpawnEvent(); });
    }
}

bool SpawnTimeController::BrilliantMaySpawn() const {
    // Strictly greater: an online time equal to the condition is not enough, and a NaN on either
    // side also fails.
    if (!(static_cast<double>(TrustedTime::OnlineTime()) > onlineTimeConditions)) return false;
    if (GameData::brilliantInTheStorage) return false;
    if (!spawnDelayIsEnd) return false;
    if (!(GameData::withoutAdv > withoutAdsTimeConditions)) return false;
    // Calling an empty std::function throws, so it is tested first. The adverts are queried only
    // once the conditions above hold.
    if (!advertsReady || !advertsReady()) return false;
    return withoutUniqRes;
}

void SpawnTimeController::Update() {
    sinceCheck_ += engine::Time::DeltaTime();
    if (sinceCheck_ < brilliantCheckPeriod) return;
    // Set to zero rather than reduced by the period, so a long frame causes one check and not
    // several: 0.4 plus a frame of 0.2 gives 0.6, one check, and counting starts again from 0.
    sinceCheck_ = 0.0;
    if (!BrilliantMaySpawn()) return;
    // The delay restarts before the event, so spawnDelayIsEnd is already false when the handlers
    // run and the next check cannot raise a second brilliant.
    StartSpawnDelayTimer();
    EventManager::SpawnUniqResEvent();
}

// The two beam timers take the booster's own multiplier, the chest timer a fixed 2; box and
// booster countdowns keep their pace. boostCounter measures workTime and then calls
// ResetTimeMultiplier, which must undo exactly the timers changed here.
void SpawnTimeController::SetBoostMultiplier(const Drop::Booster& booster) {
    if (bigBeamTimer) bigBeamTimer->BoostMultiplier(booster.multiplier);
    if (beamTimer) beamTimer->BoostMultiplier(booster.multiplier);
    if (chestTimer) chestTimer->BoostMultiplier(2.0f);
    if (boostCounter) {
        boostCounter->SetTimer(booster.workTime, engine::Guarded(engine::Ref(this), [this] { ResetTimeMultiplier(); }),
                               false, false);
    }
}

void SpawnTimeController::ResetTimeMultiplier() {
    if (bigBeamTimer) bigBeamTimer->BoostMultiplierReset();
    if (beamTimer) beamTimer->BoostMultiplierReset();
    if (chestTimer) chestTimer->BoostMultiplierReset();
}

}  // namespace Korvel::Delvmar
