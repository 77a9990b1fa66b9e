#pragma once

#include <array>
#include <cstdint>

#include "game/core/drill/Battery.h"
#include "game/core/drill/Boer.h"
#include "game/core/drill/Engine.h"
#include "game/core/drill/Hull.h"
#include "game/core/drill/Ladles.h"
#include "game/core/drill/Storage.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/render2d/Animator.h"
#include "platform/render2d/ParticleSystem.h"

namespace Korvel::Delvmar {
class GameController;
class IRateCaller;
class IUpgradeLabels;
class StorageController;
}  // namespace Korvel::Delvmar

namespace Korvel::Delvmar::Drill {

// The drill in the middle of the mine: hands the loop its bit's speed, pays the storage's income
// once a second, keeps the parts' animation in step with the loop, moves through beams, swaps its
// parts when the garage upgrades them and saves list "D" (the bit's offline speed).
class Drill : public engine::Component {
public:
    // Scene settings.
    float tapScale = 1.05f;
    engine::Color tapColor{1.0f, 0.85f, 0.5f, 1.0f};
    float tapTime = 0.1f;
    engine::Ref<render2d::Animator> detailAnimator;
    engine::Ref<engine::GameObject> detail2DSpot;
    engine::Ref<StorageController> storageController;
    engine::Ref<engine::Component> upgradeLabelCanvas;  // an IUpgradeLabels
    engine::Ref<engine::Component> rateManager;         // an IRateCaller
    engine::Ref<engine::GameObject> beamMask;
    engine::Ref<engine::GameObject> container;
    engine::Ref<engine::GameObject> animationContainer;
    float powerAnimationScale = 1.5f;
    float usualAnimationScale = 0.5f;
    // 0 drill bit, 1 left ladle, 2 right ladle, 3 storage, 4 battery, 5 engine.
    std::array<engine::Ref<render2d::ParticleSystem>, 6> setParticles, outParticles;
    engine::Ref<render2d::Animator> drillReactionAnimator;

    // State.
    double drillSpeed = 0.0;
    engine::Ref<GameController> gameController;
    bool paused = false;
    bool beamState = false;
    bool boerException = false;
    float actualBoost = 1.0f;
    float animationPowerControl = 1.0f;
    float animationStorageControl = 1.0f;
    float actualAnimationScale = 0.0f;
    float beamTimeScales = 1.0f;
    bool isUpState = false;
    bool setDetailState = false;
    float afkDeep = 0.0f;
    engine::Ref<render2d::Animator> drillAnimator;
    engine::Ref<Battery> battery;
    engine::Ref<Ladles> ladles;
    engine::Ref<Boer> boer;
    engine::Ref<Engine> engine;
    engine::Ref<Hull> hull;
    engine::Ref<Storage> storage;

    // Creation: subscriptions, state, the bit's speed, the income routine.
    void Awake() override;

    // Garage operations: animated when isDetailSwap, silent otherwise.
    void SwapBoer(Boer* newBoer, int32_t lvl, int32_t oldLvl, bool isDetailSwap);
    void SwapLadle(Ladles* newLadles, int32_t lvl, int32_t oldLvl, bool isDetailSwap);
    void SwapStorage(Storage* newStorage, int32_t lvl, int32_t oldLvl, bool isDetailSwap);
    void SwapBatteryAndEngine(Battery* newBattery, Engine* newEngine, Hull* newHull, int32_t lvl, int32_t oldLvl,
                              bool isDetailSwap);
    // A loaded run's parts, all at once, without pausing.
    void SwapDetailOnLoad(Boer* newBoer, Ladles* newLadles, Storage* newStorage, Battery* newBattery, Engine* newEngine,
                          Hull* newHull);
    // First launch: the level-1 values copied into the scene's own parts (no object changes).
    void SetFirstLvlConfigData(Boer* newBoer, Ladles* newLadles, Battery* newBattery);
    // The loop pauses while a beam holds the drill and runs otherwise.
    void DrillOnPosition();
    // Engine levels 5, and above 5 those divisible by 3, ask for a rating.
    void RateCall(int32_t lvl);

    // Scene-bound steps.
    void OnUpgradeCameraMode();
    void OffUpgradeCameraMode();

    void SetSpeed();
    void SetAllAnimationTimeScales(float scale);
    void DrillaStart();
    void DrillaStop();
    void MoveThroughTheBeam(float step);
    void Save();

    IUpgradeLabels* GetUpgradeLabels() const;
    IRateCaller* GetRateCaller() const;

private:
    void VarInit();
    void OnPause();
    void OffPause();
    void DrillaStartStop(bool isStop);
    void ControlChanged();
    void BoerExceptionSet();
    void BoerExceptionUnset();
    void DrillOnPos();
    void StartSwap();
    void EndSwap();
    void GamePause();

    void SilentSwapBoerDetail(Boer* newBoer);
    void SilentSwapLadleDetail(Ladles* newLadles);
    void SilentSwapStorageDetail(Storage* newStorage);
    void SilentSwapBatteryAndEngineDetail(Battery* newBattery, Engine* newEngine, Hull* newHull, int32_t lvl);

    engine::Routine IncomeRoutine();
    engine::Routine NormalPosition();
    engine::Routine BeamTap();
    engine::Routine ChargeTap();
    engine::Routine AnimatedBoerSwap(engine::Ref<Boer> tmpl, int32_t lvl, int32_t oldLvl);
    engine::Routine AnimatedLadlesSwap(engine::Ref<Ladles> tmpl, int32_t lvl, int32_t oldLvl);
    engine::Routine AnimatedStorageSwap(engine::Ref<Storage> tmpl, int32_t lvl, int32_t oldLvl);
    engine::Routine AnimatedEngineSwap(engine::Ref<Battery> batteryTmpl, engine::Ref<Engine> engineTmpl,
                                       engine::Ref<Hull> hullTmpl, int32_t lvl, int32_t oldLvl);
};

}  // namespace Korvel::Delvmar::Drill
