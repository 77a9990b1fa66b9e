/*
 * Turns part swaps into game events, at once or after a wait of swapSeconds. The four entry points
 * for single parts lead to Swap, which either announces the part itself or starts Animated; both
 * ways end in DrillOnPosition, which picks pause or unpause from beamState. Loading and the first
 * level skip that path and announce only the boer and the ladles.
 */
#include "game/standins/StandInGarageDrill.h"

#include "game/core/config/GameConfiguration.h"
#include "game/core/events/EventManager.h"
#include "game/core/loop/GameController.h"
#include "game/core/state/GameData.h"
#include "platform/engine/Log.h"

namespace Korvel::Delvmar {

using Managers::EventManager;

void StandInGarageDrill::Awake() {
    // beamState follows the two beam events, so a swap that ends while a beam stands leaves the
    // game paused.
    EventManager::BeamSpawn.Subscribe(this, [this](bool, bool) { beamState = true; });
    EventManager::BeamCrash.Subscribe(this, [this] { beamState = false; });
}

void StandInGarageDrill::DrillOnPosition() {
    auto* game = gameController.Get();
    if (game == nullptr) return;
    if (beamState)
        game->GamePause();
    else
        game->GameUnpause();
}

void StandInGarageDrill::Announce(Part part, int32_t lvl) {
    const auto& rows = GameConfigurationManager::Instance().detailData;
    switch (part) {
        case Part::Boer: EventManager::BoerSwapEvent(lvl); break;
        case Part::Ladles:
            // Levels count from 1 and rows from 0, so level 3 reads rows.ladle[2]. The test for at
            // least 1 comes first, because a negative level cast to size_t would become a huge
            // number. A level without a row keeps the old click multiplier and raises no event.
            if (lvl >= 1 && static_cast<size_t>(lvl) <= rows.ladle.size()) {
                const auto& row = rows.ladle[static_cast<size_t>(lvl - 1)];
                GameData::actualClickMultiplier = row.clickMultiplier;
                EventManager::LadlesSwapEvent(row.multiplier);
            }
            break;
        case Part::Storage: EventManager::UpStorageEvent(lvl); break;
        // An engine swap raises no part event, but still goes through the pausing or the animation
        // around it.
        case Part::Engine: break;
    }
}

void StandInGarageDrill::Swap(Part part, int32_t lvl, bool animated) {
    if (animated) {
        StartRoutine(Animated(part, lvl));
        return;
    }
    // Listeners of the part's event run with the game paused; DrillOnPosition lifts the pause
    // afterwards unless a beam stands.
    if (auto* game = gameController.Get()) game->GamePause();
    Announce(part, lvl);
    DrillOnPosition();
}

// The arguments are taken by value, since the routine uses them again after the wait. The state
// event and the touch trigger come in pairs around it, and the controller is looked up anew each
// time.
engine::Routine StandInGarageDrill::Animated(Part part, int32_t lvl) {
    EventManager::UpgradeStateEvent(true);
    if (auto* game = gameController.Get()) game->BlockingTouchAreaTrigger();
    co_await engine::WaitForSeconds(swapSeconds);
    Announce(part, lvl);
    EventManager::UpgradeStateEvent(false);
    if (auto* game = gameController.Get()) game->BlockingTouchAreaTrigger();
    DrillOnPosition();
}

void StandInGarageDrill::SwapBoer(int32_t lvl, int32_t, bool isDetailSwap) { Swap(Part::Boer, lvl, isDetailSwap); }
void StandInGarageDrill::SwapLadle(int32_t lvl, int32_t, bool isDetailSwap) { Swap(Part::Ladles, lvl, isDetailSwap); }
void StandInGarageDrill::SwapStorage(int32_t lvl, int32_t, bool isDetailSwap) { Swap(Part::Storage, lvl, isDetailSwap); }
void StandInGarageDrill::SwapBatteryAndEngine(int32_t lvl, int32_t, bool isDetailSwap) {
    Swap(Part::Engine, lvl, isDetailSwap);
}

bool StandInGarageDrill::SwapDetailOnLoad(const std::array<int32_t, 4>& levels) {
    // Only indexes 1 (boer) and 2 (ladles) are used, and the result is true even when the ladle
    // level has no row.
    EventManager::BoerSwapEvent(levels[1]);
    Announce(Part::Ladles, levels[2]);
    return true;
}

void StandInGarageDrill::SetFirstLvlConfigData() {
    EventManager::BoerSwapEvent(1);
    Announce(Part::Ladles, 1);
    // Comes last, so the recalculation finds the click multiplier of the first ladle row already
    // set.
    if (auto* game = gameController.Get()) game->RecalcCPS();
}

}  // namespace Korvel::Delvmar
