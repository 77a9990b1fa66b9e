#pragma once

#include <string>

#include "backend/gameserver/PlayerModel.h"
#include "foundation/core/Delegates.h"

namespace Korvel::Delvmar {

// The game's player record on the game server, as the game's start and adapter use it. It is
// the game-server client's player factory too.
class IGamePlayersManager : public PlayersManager {
public:
    ~IGamePlayersManager() override = default;

    // Fails with -1 while the trusted clock is neither valid nor offline.
    virtual void ValidatePlayer(Block<> onSuccess, FailBlock onFail) = 0;
    // Nothing before the player is validated.
    virtual void UpdatePlayer(Block<> onSuccess, FailBlock onFail, int value = 0) = 0;
    // Stores the profile with the record on the game server.
    virtual void UpdatePlayer(const std::string& nickname, const std::string& icon, const std::string& country,
                              Block<> onSuccess, FailBlock onFail) = 0;
    virtual const LocalPlayer& Player() const = 0;
};

}  // namespace Korvel::Delvmar
