#pragma once

#include <cstdint>
#include <memory>

#include "clans/core/model/Clan.h"
#include "foundation/core/Delegates.h"

namespace Clans::UI {

// What the clan views follow of the local player's clans state: the current clan and its
// changes; the clans state (Clans::IState) is one.
class IPlayerClanState {
public:
    using ClanChanged = Block<std::shared_ptr<Clans::Clan>>;

    virtual ~IPlayerClanState() = default;
    // The current clan, or none.
    virtual std::shared_ptr<Clans::Clan> Clan() const = 0;
    // Raised with the new clan (also none, also the same clan again); returns a token for removal.
    virtual uint64_t AddOnClanChanged(ClanChanged handler) = 0;
    virtual void RemoveOnClanChanged(uint64_t token) = 0;
};

}  // namespace Clans::UI
