#pragma once

#include "game/core/start/IGamePlayersManager.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

// A player record for tests that need no game server: the player is never
// validated, so nothing reaches the game server. Validation fails with -1 while the trusted clock
// is neither valid nor offline and otherwise succeeds unvalidated; updates fail with -1. On every
// SaveGame it hands in "playerData" [{"rclc_id": ""}, {"updt_id": ""}] (no "player" while the
// player is not validated: a saved record would count as validated at the next start).
class OfflinePlayersManager : public IGamePlayersManager {
public:
    static constexpr const char* kSaveKey = "playerData";

    OfflinePlayersManager();

    void ValidatePlayer(Block<> onSuccess, FailBlock onFail) override;
    void UpdatePlayer(Block<> onSuccess, FailBlock onFail, int value = 0) override;
    void UpdatePlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                      Block<> onSuccess, FailBlock onFail) override;
    const LocalPlayer& Player() const override { return player_; }
    ServerPlayerPtr CreateInstance() override { return std::make_shared<ServerPlayer>(); }

    bool Validated() const { return false; }

private:
    void HandInList();

    LocalPlayer player_;
    engine::Lifetime lifetime_;
};

}  // namespace Korvel::Delvmar
