/*
 * Keeps three parts of the save written and passes loaded values on to the game. Each component
 * subscribes to SaveGame and LoadGame in Start, so a load raised before that does not reach it.
 * The location controller also feeds the loop and announces the location, and the beam spawner
 * answers spawns from its Update.
 */
#include "game/standins/StandInSceneSavers.h"

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/GameData.h"
#include "game/core/state/SaveKeys.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

using Managers::EventManager;
using Save::SaveCreator;
using Save::SaveData;

void StandInLocationController::Start() {
    EventManager::SaveGame.Subscribe(this, &StandInLocationController::Save);
    EventManager::LoadGame.Subscribe(this, &StandInLocationController::Load);
    lvl = 1;
    // The shared number is set before the conditions, so listeners of the swap event raised there
    // already find it.
    GameData::locationNumber = locationNumber;
    SetLocationConditions();
}

void StandInLocationController::SetLocationConditions() {
    const auto& locations = GameConfigurationManager::Instance().locationData.allLocationArray;
    // A negative number reads row 0; cast directly, -1 would become a huge index. The swap event
    // below still carries the number as it was.
    const auto& l = RowAt(locations, static_cast<size_t>(locationNumber < 0 ? 0 : locationNumber));
    if (auto* loop = gameController.Get()) {
        // The two constant speeds are divided by 60 on the way to the loop: 120 in the table
        // becomes 2.
        loop->SetLocationConditions(static_cast<float>(l.speedMultiplier), static_cast<float>(l.prodMultiplier),
                                    l.rigidity, l.rigidityVisual, l.constantSpeed / 60.0f,
                                    l.constantVisualSpeed / 60.0f);
    }
    // Raised even when there is no controller to take the conditions.
    EventManager::LocationSwapEvent(locationNumber);
}

void StandInLocationController::Load(const OfflineCalcData& ocd) {
    engine::LogInfo("LocationController");
    // Both copies must change before SetLocationConditions, which picks the row by the component's
    // own field.
    locationNumber = GameData::locationNumber = ocd.locationNumber;
    SetLocationConditions();
}

void StandInLocationController::Save() {
    SaveCreator::Save(SaveKeys::locationSaveKey,
                      {SaveData(SaveKeys::actualLvlDataKey, lvl), SaveData(SaveKeys::actualLocationDataKey, locationNumber)});
}

void StandInBeamSpawner::Start() {
    EventManager::SaveGame.Subscribe(this, &StandInBeamSpawner::Save);
    // Nothing of a loaded save is taken over here.
    EventManager::LoadGame.Subscribe(this, [](const OfflineCalcData&) {});
    // The crash is only noted here and raised in Update. Raised inside this handler, it could
    // reach a listener before that listener had seen the spawn, as with the garage drill's
    // beamState, which would then stay true.
    EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { crashDue_ = true; });
}

void StandInBeamSpawner::Update() {
    if (!crashDue_) return;
    // Cleared before the event, so a spawn raised by a crash listener is kept for the next update.
    // Several spawns before one update give a single crash.
    crashDue_ = false;
    EventManager::BeamCrashEvent();
}

void StandInBeamSpawner::Save() {
    // Both states are written as false even while a crash is still due.
    SaveCreator::Save(SaveKeys::beamSpawnerSaveKey,
                      {SaveData(SaveKeys::bigBeamStateKey, false), SaveData(SaveKeys::smallBeamStateKey, false)});
}

void StandInShop::Start() {
    EventManager::SaveGame.Subscribe(this, &StandInShop::Save);
    EventManager::LoadGame.Subscribe(this, &StandInShop::Load);
}

// Takes the values as they come; nothing here counts them down, so the next save writes them back
// unchanged unless other code sets these public fields.
void StandInShop::Load(const OfflineCalcData& ocd) {
    chestDelay = ocd.chestDelay;
    ladleBoostTime = ocd.ladleBoostTime;
    ladleChanges = ocd.ladleChanges;
    ladleRefreshTime = ocd.ladleRefreshTime;
}

void StandInShop::Save() {
    // The subscription and first boost entries are constants, while the paying-user flag is read
    // from GameData at the time of the save.
    SaveCreator::Save(SaveKeys::shopSaveKey,
                      {SaveData(SaveKeys::subscribeDataKey, 0), SaveData(SaveKeys::chestDelayDataKey, chestDelay),
                       SaveData(SaveKeys::ladleBoostTimeDataKey, ladleBoostTime),
                       SaveData(SaveKeys::ladleChangesDataKey, ladleChanges),
                       SaveData(SaveKeys::ladleRefreshTimeDataKey, ladleRefreshTime),
                       SaveData(SaveKeys::firstBoostKey, false), SaveData(SaveKeys::uniqPlayPlayerKey, GameData::uniqPayUser)});
}

}  // namespace Korvel::Delvmar
