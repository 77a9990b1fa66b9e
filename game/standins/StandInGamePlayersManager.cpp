/*
 * Answers player checks from the trusted clock's state alone and writes the same two entries on
 * each SaveGame event.
 */
#include "game/standins/StandInGamePlayersManager.h"

#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/TrustedTime.h"

namespace Korvel::Delvmar {

StandInGamePlayersManager::StandInGamePlayersManager() {
    // The handler captures this, so it must not run after the object is gone; the subscription is
    // tied to lifetime_.
    Managers::EventManager::SaveGame.Subscribe(lifetime_, [this] { HandInList(); });
}

void StandInGamePlayersManager::ValidatePlayer(Block<> onSuccess, FailBlock onFail) {
    // Fails only when both are false: a valid clock, or being offline, is enough for success.
    if (!TrustedTime::IsValid() && !TrustedTime::IsOffline()) {
        DelegateUtils::SafeInvoke(onFail, -1, std::string());
        return;
    }
    DelegateUtils::SafeInvoke(onSuccess);
}

// Runs neither callback, so a caller that waits for one gets no answer here.
void StandInGamePlayersManager::UpdatePlayer(Block<>, FailBlock, int) {}

void StandInGamePlayersManager::UpdatePlayer(const std::string&, const std::string&, const std::string&, Block<>,
                                             FailBlock onFail) {
    DelegateUtils::SafeInvoke(onFail, -1, "The player is not on the game server");
}

void StandInGamePlayersManager::HandInList() {
    Save::SaveCreator::Save(kSaveKey, {Save::SaveData("rclc_id", ""), Save::SaveData("updt_id", "")});
}

}  // namespace Korvel::Delvmar
