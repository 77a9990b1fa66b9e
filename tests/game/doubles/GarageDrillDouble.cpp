/*
 * Stands in for the garage drill by raising the events of a part swap without showing anything.
 * The Swap methods lead to one path: an immediate swap pauses the game, announces the part and
 * settles the pause state, while an animated one does its work in a routine after a wait. Beam
 * events keep beamState current, and DrillOnPosition reads it last to decide whether the game runs
 * on.
 */
#include "tests/game/doubles/GarageDrillDouble.h"

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

void GarageDrillDouble::Awake() {
    // Both flags are ignored, so a big beam and a small one hold the drill alike.
    EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { beamState = true; });
    EventManager::BeamCrash.Subscribe(this, [this] { beamState = false; });
}

void GarageDrillDouble::DrillOnPosition() {
    auto* game = gameController.Get();
    if (game == nullptr) return;
    if (beamState)
        game->GamePause();
    else
        game->GameUnpause();
}

void GarageDrillDouble::Announce(Part part, int32_t lvl) {
    const auto& rows = GameConfigurationManager::Instance().detailData;
    switch (part) {
        case Part::Boer: EventManager::BoerSwapEvent(lvl); break;
        case Part::Ladles:
            // Levels count from 1 and rows from 0, so level 1 reads row 0. A level outside the
            // table changes nothing and raises no event.
            if (lvl >= 1 && static_cast<size_t>(lvl) <= rows.ladle.size()) {
                const auto& row = rows.ladle[static_cast<size_t>(lvl - 1)];
                // Written before the event, so that its handlers already find the new click
                // multiplier.
                GameData::actualClickMultiplier = row.clickMultiplier;
                EventManager::LadlesSwapEvent(row.multiplier);
            }
            break;
        case Part::Storage: EventManager::UpStorageEvent(lvl); break;
        case Part::Engine: break;
    }
}

void GarageDrillDouble::Swap(Part part, int32_t lvl, bool animated) {
    if (animated) {
        StartRoutine(Animated(part, lvl));
        return;
    }
    if (auto* game = gameController.Get()) game->GamePause();
    Announce(part, lvl);
    DrillOnPosition();
}

engine::Routine GarageDrillDouble::Animated(Part part, int32_t lvl) {
    EventManager::UpgradeStateEvent(true);
    if (auto* game = gameController.Get()) game->BlockingTouchAreaTrigger();
    co_await engine::WaitForSeconds(swapSeconds);
    Announce(part, lvl);
    EventManager::UpgradeStateEvent(false);
    if (auto* game = gameController.Get()) game->BlockingTouchAreaTrigger();
    // Reads beamState only now, so a beam that appeared during the wait keeps the game paused.
    DrillOnPosition();
}

void GarageDrillDouble::SwapBoer(int32_t lvl, int32_t, bool isDetailSwap) { Swap(Part::Boer, lvl, isDetailSwap); }
void GarageDrillDouble::SwapLadle(int32_t lvl, int32_t, bool isDetailSwap) { Swap(Part::Ladles, lvl, isDetailSwap); }
void GarageDrillDouble::SwapStorage(int32_t lvl, int32_t, bool isDetailSwap) { Swap(Part::Storage, lvl, isDetailSwap); }
void GarageDrillDouble::SwapBatteryAndEngine(int32_t lvl, int32_t, bool isDetailSwap) {
    Swap(Part::Engine, lvl, isDetailSwap);
}

bool GarageDrillDouble::SwapDetailOnLoad(const std::array<int32_t, 4>& levels) {
    EventManager::BoerSwapEvent(levels[1]);
    Announce(Part::Ladles, levels[2]);
    return true;
}

void GarageDrillDouble::SetFirstLvlConfigData() {
    EventManager::BoerSwapEvent(1);
    Announce(Part::Ladles, 1);
    if (auto* game = gameController.Get()) game->RecalcCPS();
}

}  // namespace Korvel::Delvmar
