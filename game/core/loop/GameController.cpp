/*
 * Combines the drill's speed, the location's factors and two ramps, storageControl and
 * powerControl, into the depth speed and the cave speed, and stops both on pause. Start subscribes
 * the event handlers, which move the storage ramp or flip paused, and Update recomputes the speeds
 * while the game runs. SetTimerSpeed is where these values meet, so code that changes one of them
 * either calls it or leaves it to the next frame. Saving, loading and the list of resources known
 * to the storage go through here too.
 */
#include "game/core/loop/GameController.h"

#include <algorithm>

#include "game/core/drop/Loot.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/DeepController.h"
#include "game/core/offline/GameNotifications.h"
#include "game/core/offline/OfflineController.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "game/core/state/TrustedTime.h"
#include "game/core/storage/StorageController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

using Managers::EventManager;
using Save::SaveCreator;
using Save::SaveData;

GameController::GameController() = default;

GameController* GameController::OfScene() {
    engine::GameObject* object = engine::GameObject::FindWithTag("GameController");
    if (object == nullptr) object = engine::GameObject::Find("GameController");
    return object != nullptr ? object->GetComponent<GameController>() : nullptr;
}
GameController::~GameController() = default;

void GameController::Awake() {
    paused = false;
    areaRigidity = 0.0f;
    areaVisualRigidity = 0.0f;
    locationSpeedBoost = 1.0f;
}

void GameController::Start() {
    EventManager::ApplicationReload.Subscribe(this, &GameController::ApplicationReload);
    EventManager::SaveGame.Subscribe(this, &GameController::Save);
    EventManager::LoadGame.Subscribe(this, &GameController::Load);
    EventManager::NewKmDeep.Subscribe(this, &GameController::CreateKnownListInStorage);
    EventManager::BeamCrash.Subscribe(this, &GameController::GameUnpause);
    EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { GamePause(); });
    EventManager::PickUpRoulette.Subscribe(this, [this] {
        auto* window = rouletteWindow.Get();
        // The roulette shows the HUD again when it closes; without a window nothing would.
        if (window == nullptr) {
            engine::LogWarning("GameController: no roulette window; the roulette is not shown");
            return;
        }
        window->SetActive(true);
        EventManager::HideUIElementsEvent(false);
    });
    EventManager::FullStorage.Subscribe(this, &GameController::FullStorageControl);

    SetTimerSpeed();
    // Awake left paused false, so this call takes effect and raises the pause event. The game then
    // stands still until GameUnpause, which BeamCrash triggers.
    GamePause();
    CreateKnownListInStorage();
    // With no saved entry there is nothing to restore, so the first resource field is made here.
    // Clearing firstStart keeps a later Load from making a second one.
    if (!SaveCreator::GetLoadData(SaveKeys::gameControllerSaveKey).is_array()) {
        if (auto* s = GetSpawner()) s->ResFieldGenerator(true);
        GameData::firstStart = false;
    }
    offlineController_ = std::make_unique<OfflineController>(TrustedTime::TimeFromLastSave(), GetConfigurationManager());
}

void GameController::Update() {
    if (!paused) SetTimerSpeed();
}

ILoopSpawner* GameController::GetSpawner() const { return dynamic_cast<ILoopSpawner*>(spawner.Get()); }
ICaveScroll* GameController::GetCave() const { return dynamic_cast<ICaveScroll*>(caveController.Get()); }

void GameController::SetTimerSpeed() {
    auto* depth = deepController.Get();
    if (paused) {
        if (auto* cave = GetCave()) cave->scrollSpeed = 0.0f;
        if (depth != nullptr) depth->speed = 0.0f;
        return;
    }
    // A storage ramp at 0 stops everything, while a power ramp at 0 removes just the drill's
    // share. With storageControl 0.5, constSpeed 2, drillSpeed 10 and powerControl 0.8 the depth
    // speed is 0.5 * (2 + 8) = 5; with powerControl 0 it is 1.
    if (depth != nullptr) depth->speed = storageControl * (constSpeed + drillSpeed * powerControl);
    SetCaveSpeed((usualCaveSpeed * powerControl + constVisualSpeed) * storageControl);
}

void GameController::SetCaveSpeed(double speed) {
    if (paused) return;
    caveSpeed = static_cast<float>(speed);
    if (auto* s = GetSpawner()) s->SetResSpawnDelay(speed);
    if (auto* cave = GetCave()) cave->scrollSpeed = caveSpeed;
}

void GameController::EditDrillSpeed(double speed, double visualSpeed, bool isDrill) {
    // usualDrillCaveSpeed keeps the visual speed before rigidity. A location change passes the
    // already reduced usualCaveSpeed, which is dropped in favour of the stored value, so rigidity
    // does not pile up: from 10, rigidity 0.2 gives 8 and a following 0.5 gives 5, not 4.
    if (isDrill) usualDrillCaveSpeed = visualSpeed;
    else visualSpeed = usualDrillCaveSpeed;
    boerSpeed = static_cast<float>(speed);
    usualCaveSpeed = visualSpeed - visualSpeed * areaVisualRigidity;
    // This copy leaves out the location boost: speed 100, rigidity 0.25 and boost 2 store 75 here
    // but make drillSpeed 150.
    GameData::boerSpeedWithEarthRigidity = static_cast<float>(speed - areaRigidity * speed);
    drillSpeed = locationSpeedBoost * (boerSpeed - boerSpeed * areaRigidity);
    SetTimerSpeed();
}

void GameController::SetLocationConditions(float speedMult, float prodMult, float rigidity, float visualRigidity,
                                           float newConstSpeed, float newConstVisualSpeed) {
    areaRigidity = rigidity;
    locationSpeedBoost = speedMult;
    areaVisualRigidity = visualRigidity;
    // The factors above must be in place first, because EditDrillSpeed reads them.
    EditDrillSpeed(boerSpeed, usualCaveSpeed, false);
    if (auto* storage = storageController.Get()) storage->SetLocationMultiplier(prodMult);
    // The depth speed takes the new constants from the next frame on.
    constSpeed = newConstSpeed;
    constVisualSpeed = newConstVisualSpeed;
}

void GameController::ShowStones(bool show) {
    if (auto* stones = stoneEmitter.Get()) stones->SetActive(show);
}

void GameController::GamePause() {
    if (paused) return;
    caveSpeed = 0.0f;
    // Must be set before SetTimerSpeed, which zeroes the speeds in its paused branch. The early
    // return above limits the event to one per pause.
    paused = true;
    ShowStones(false);
    SetTimerSpeed();
    if (auto* depth = deepController.Get()) depth->paused = true;
    EventManager::GamePausedEvent();
}

void GameController::GameUnpause() {
    if (!paused) return;
    ShowStones(true);
    paused = false;
    SetTimerSpeed();
    if (auto* depth = deepController.Get()) depth->paused = false;
    EventManager::GameUnpausedEvent();
    // The ramps keep running during a pause and may have reached 0 by now, so the stones shown
    // above are hidden again and the drill is reported stopped.
    if (storageControl == 0.0f || powerControl == 0.0f) {
        ShowStones(false);
        EventManager::DrillaStartStopEvent(true);
    }
}

// The two flags remember the direction last started and stay set after its ramp ends, so repeated
// reports on the same side of 100 do not restart it. The opposite routine is stopped first;
// otherwise one would add what the other takes away.
void GameController::FullStorageControl(int32_t perc) {
    if (perc < 100) {
        if (!paused) {
            EventManager::DrillaStartStopEvent(false);
            ShowStones(true);
        }
        if (!startStorageMoveUp) {
            StopRoutine(storageDown_);
            startStorageMoveUp = true;
            startStorageMoveDown = false;
            storageUp_ = StartRoutine(StorageUp());
        }
        return;
    }
    if (!startStorageMoveDown) {
        StopRoutine(storageUp_);
        startStorageMoveDown = true;
        startStorageMoveUp = false;
        storageDown_ = StartRoutine(StorageDown());
    }
}

void GameController::OnPowerSpeed() {
    if (startPowerMoveUp) return;
    StopRoutine(powerDown_);
    startPowerMoveUp = true;
    startPowerMoveDown = false;
    powerUp_ = StartRoutine(PowerUp());
}

void GameController::OffPowerSpeed() {
    if (startPowerMoveDown) return;
    StopRoutine(powerUp_);
    startPowerMoveDown = true;
    startPowerMoveUp = false;
    powerDown_ = StartRoutine(PowerDown());
}

engine::Routine GameController::StorageDown() {
    while (storageControl != 0.0f) {
        storageControl -= 0.02f;
        EventManager::AnimationStorageControlEvent(storageControl);
        // Repeated steps of 0.02 need not land exactly on 0 in float; the clamp lets the loop end,
        // after about 50 frames from 1.
        storageControl = std::max(storageControl, 0.0f);
        co_await engine::NextFrame();
    }
    ShowStones(false);
    EventManager::DrillaStartStopEvent(true);
}

engine::Routine GameController::StorageUp() {
    while (storageControl != 1.0f) {
        storageControl += 0.02f;
        EventManager::AnimationStorageControlEvent(storageControl);
        storageControl = std::min(storageControl, 1.0f);
        co_await engine::NextFrame();
    }
}

// Takes about 100 frames from 1 to 0 and raises no event at the end; constSpeed still moves the
// depth without power.
engine::Routine GameController::PowerDown() {
    while (powerControl != 0.0f) {
        powerControl = std::max(powerControl - 0.01f, 0.0f);
        co_await engine::NextFrame();
    }
}

engine::Routine GameController::PowerUp() {
    while (powerControl != 1.0f) {
        powerControl = std::min(powerControl + 0.01f, 1.0f);
        co_await engine::NextFrame();
    }
}

void GameController::Save() {
    SaveCreator::Save(SaveKeys::gameControllerSaveKey,
                      {SaveData(SaveKeys::deepDataKey, GameData::deep), SaveData(SaveKeys::soundKey, GameSettingsData::sound),
                       SaveData(SaveKeys::musicKey, GameSettingsData::music),
                       SaveData(SaveKeys::firstNeverUpgradeDataKey, GameData::firstNeverUpgrade),
                       SaveData(SaveKeys::firstSessionDataKey, false)});
}

void GameController::Load(const OfflineCalcData& ocd) {
    engine::LogInfo("Game Controller");
    CreateKnownListInStorage();
    if (auto* depth = deepController.Get()) depth->SetDeep(ocd);
    // A first start has no time away to account for, so it gets a fresh field in place of the tick
    // event.
    if (!GameData::firstStart) {
        EventManager::ReloadTickEvent(static_cast<double>(TrustedTime::TimeFromLastSave()));
        return;
    }
    if (auto* s = GetSpawner()) s->ResFieldGenerator(true);
    GameData::firstStart = false;
}

void GameController::CreateKnownListInStorage() {
    auto* storage = storageController.Get();
    if (auto* s = GetSpawner()) {
        s->CheckRedyLoot();
        if (storage != nullptr) {
            for (Drop::Loot* res : s->AppearedResources()) storage->AddKnownRes(res);
        }
    }
    // Comes last so that the calculation follows the additions. The spawner's whole list is passed
    // on each call, so AddKnownRes can meet the same resources again at the next kilometre.
    if (storage != nullptr) storage->CPSCalc();
}

void GameController::ApplicationReload() {
    if (offlineController_) offlineController_->ReloadGame(TrustedTime::TimeFromLastSave());
}

void GameController::OpenClans() { EventManager::OpenClansEvent(); }

void GameController::OnIOSNotifications() {
    if (auto* notifications = GameNotifications::Current()) notifications->EnableNotification(true);
}

void GameController::BlockingTouchAreaTrigger() {
    if (auto* area = blockingTouchArea.Get()) area->SetActive(!area->ActiveSelf());
}

void GameController::RecalcCPS() {
    if (auto* storage = storageController.Get()) storage->CPSCalc();
}

double GameController::SpendMoney(double spend) {
    auto* storage = storageController.Get();
    // Without a storage the full amount comes back, while the two queries below answer false.
    return storage != nullptr ? storage->SpendMoney(spend) : spend;
}

bool GameController::SpendMoneyInfo(double spend) const {
    const auto* storage = storageController.Get();
    return storage != nullptr && storage->SpendMoneyInfo(spend);
}

bool GameController::CheckFreeSpace() const {
    const auto* storage = storageController.Get();
    return storage != nullptr && storage->CheckFreeSpace();
}

}  // namespace Korvel::Delvmar
