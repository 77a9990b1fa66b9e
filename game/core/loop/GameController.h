#pragma once

#include <memory>

#include "game/core/config/GameConfiguration.h"
#include "game/core/loop/ILoopSpawner.h"
#include "game/core/state/ICaveScroll.h"
#include "game/core/state/OfflineCalcData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

class DeepController;
class OfflineController;
class StorageController;

// The loop controller of the game scene: starts the scene's game (subscriptions, pause, first
// field, offline replay), turns the drill's and the location's speeds and the two brakes into the
// depth speed and the cave's scroll speed every frame, pauses for beams and part swaps and saves
// the list "GC".
class GameController : public engine::Component {
public:
    // Starts after every component that subscribes to LoadGame in its own start step, so the
    // first LoadGame, raised inside this start step, reaches them.
    static constexpr int ExecutionOrder = 100;

    // The scene's loop controller: on the object tagged "GameController", else on the object of
    // that name; null without one.
    static GameController* OfScene();

    engine::Ref<engine::Component> caveController;  // an ICaveScroll
    engine::Ref<DeepController> deepController;
    engine::Ref<engine::GameObject> stoneEmitter;
    engine::Ref<StorageController> storageController;
    engine::Ref<engine::Component> spawner;  // an ILoopSpawner; absent until the spawner exists
    engine::Ref<engine::GameObject> rouletteWindow;
    engine::Ref<engine::GameObject> blockingTouchArea;
    engine::Ref<engine::GameObject> resTapReact, resTapTextReact;

    bool paused = false;
    float areaRigidity = 0.0f;
    float areaVisualRigidity = 0.0f;
    float locationSpeedBoost = 1.0f;
    float caveSpeed = 0.0f;
    float boerSpeed = 0.0f;
    float drillSpeed = 0.0f;
    double usualCaveSpeed = 0.0;
    double usualDrillCaveSpeed = 0.0;
    float powerControl = 1.0f;
    float storageControl = 1.0f;
    float constSpeed = 0.0f;
    float constVisualSpeed = 0.0f;
    bool startStorageMoveUp = false, startStorageMoveDown = false;
    bool startPowerMoveUp = false, startPowerMoveDown = false;

    GameController();
    ~GameController() override;

    void Awake() override;
    void Start() override;
    void Update() override;

    void SetTimerSpeed();
    void SetCaveSpeed(double speed);
    void EditDrillSpeed(double speed, double visualSpeed, bool isDrill);
    void SetLocationConditions(float speedMult, float prodMult, float rigidity, float visualRigidity, float constSpeed,
                               float constVisualSpeed);
    void GamePause();
    void GameUnpause();
    void FullStorageControl(int32_t perc);
    void OnPowerSpeed();
    void OffPowerSpeed();
    void Save();
    void Load(const OfflineCalcData& ocd);
    void CreateKnownListInStorage();
    void ApplicationReload();
    void OpenClans();
    void OnIOSNotifications();
    void BlockingTouchAreaTrigger();

    void RecalcCPS();
    double SpendMoney(double spend);
    bool SpendMoneyInfo(double spend) const;
    bool CheckFreeSpace() const;
    ILoopSpawner* GetSpawner() const;
    ICaveScroll* GetCave() const;
    engine::GameObject* GetFakeReactUnit() const { return resTapReact.Get(); }
    engine::GameObject* GetFakeTextReactUnit() const { return resTapTextReact.Get(); }
    float GetCaveSpeed() const { return caveSpeed; }
    bool GetPauseState() const { return paused; }
    float GetConstVisualSpeed() const { return storageControl < 1.0f ? 0.0f : constVisualSpeed; }
    GameConfigurationManager& GetConfigurationManager() const { return GameConfigurationManager::Instance(); }
    OfflineController* GetOfflineController() const { return offlineController_.get(); }

private:
    engine::Routine StorageDown();
    engine::Routine StorageUp();
    engine::Routine PowerDown();
    engine::Routine PowerUp();
    void ShowStones(bool show);

    engine::RoutineHandle storageDown_, storageUp_, powerDown_, powerUp_;
    std::unique_ptr<OfflineController> offlineController_;
};

}  // namespace Korvel::Delvmar
