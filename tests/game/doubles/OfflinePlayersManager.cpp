/*
 * Plays the part of the player service without any server: answers come at once through the blocks
 * passed in, and each SaveGame event makes it hand its entry to the save.
 */
#include "tests/game/doubles/OfflinePlayersManager.h"

#include "game/core/events/EventManager.h"
#include "game/core/save/GameSave.h"
#include "game/core/state/TrustedTime.h"

namespace Korvel::Delvmar {

// The handler captures this, so its subscription is tied to lifetime_, a member of the same
// object.
OfflinePlayersManager::OfflinePlayersManager() {
    Managers::EventManager::SaveGame.Subscribe(lifetime_, [this] { HandInList(); });
}

void OfflinePlayersManager::ValidatePlayer(Block<> onSuccess, FailBlock onFail) {
    // Being offline counts as success; only a clock that is neither valid nor offline fails.
    if (!TrustedTime::IsValid() && !TrustedTime::IsOffline()) {
        DelegateUtils::SafeInvoke(onFail, -1, std::string());
        return;
    }
    DelegateUtils::SafeInvoke(onSuccess);
}

void OfflinePlayersManager::UpdatePlayer(Block<>, FailBlock, int) {}

void OfflinePlayersManager::UpdatePlayer(const std::string&, const std::string&, const std::string&, Block<>,
                                             FailBlock onFail) {
    DelegateUtils::SafeInvoke(onFail, -1, "The player is not on the game server");
}

void OfflinePlayersManager::HandInList() {
    Save::SaveCreator::Save(kSaveKey, {Save::SaveData("rclc_id", ""), Save::SaveData("updt_id", "")});
}

}  // namespace Korvel::Delvmar
