#pragma once

#include <optional>
#include <string>

#include "backend/ovra/Module.h"
#include "framework/core/BackendServices.h"

namespace Korvel::OVRA::Modules::GDPR {

// Records the player's privacy agreement at the backend ("privacy/agreement"). No state.
class GDPRModule : public Module {
public:
    explicit GDPRModule(Networking::INetworkBehaviour* networkBehaviour);

    std::string Abbrevation() const override { return "g"; }
    ModuleState* GetModuleState() override { return nullptr; }

    // onSuccess gets the answer's "status" (0 when missing); a failure reaches onFail unchanged.
    void ProcessPrivacyPolicySignUp(const std::optional<std::string>& playerId,
                                    const std::optional<std::string>& countryCode, Block<GDPRStatus> onSuccess,
                                    FailBlock onFail);
};

}  // namespace Korvel::OVRA::Modules::GDPR
