#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/ovra/Module.h"
#include "backend/ovra/Native.h"
#include "foundation/core/Delegates.h"

namespace Korvel::OVRA::Modules::Codes {

class CodesState : public ModuleState {
public:
    // The reward of the last redeemed code not yet handed to the app; none when there is none.
    const std::optional<nlohmann::ordered_json>& PendingBonusData() const { return pendingBonusData; }
    void SetPendingBonusData(std::optional<nlohmann::ordered_json> data) { pendingBonusData = std::move(data); }

private:
    std::optional<nlohmann::ordered_json> pendingBonusData;
};

// Redeems the promo code of the launch link at the backend ("code/use").
class CodesModule : public Module {
public:
    // adapter: where the launch link is read (may be null: no link).
    CodesModule(Networking::INetworkBehaviour* networkBehaviour, Native::INativeAdapter* adapter);

    std::string Abbrevation() const override { return "c"; }
    ModuleState* GetModuleState() override { return &codesState; }
    CodesState& State() { return codesState; }

    // The query text's promo code: the decoded value of the parameter named "code"; none
    // without one, for a "code" without "=" and for an empty value.
    static std::optional<std::string> CodeOfQuery(const std::string& query);

    // Redeems the code of the current launch link (read anew): no link fails with 12, a link
    // without a usable "code" parameter with 13; on success the answer's "action_data" object
    // becomes the pending reward (a missing one an empty object, one that is not an object none).
    // A link is redeemed once: while its request runs and after it succeeded, the same link
    // (every resume reads it again) fails with 12 and sends nothing; a failed request lets a later
    // check try again.
    void CheckPendingQuery(Block<> onSuccess, FailBlock onFail);

private:
    Native::INativeAdapter* adapter_;
    CodesState codesState;
    // The query of the link being redeemed or redeemed already.
    std::optional<std::string> usedQuery_;
};

}  // namespace Korvel::OVRA::Modules::Codes
