/*
 * Hands a privacy agreement to the shared network behaviour and turns the JSON answer into a
 * GDPRStatus for the caller.
 */
#include "backend/ovra/GDPR.h"

#include "backend/ovra/Logger.h"
#include "backend/ovra/Networking.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Korvel::OVRA::Modules::GDPR {

GDPRModule::GDPRModule(Networking::INetworkBehaviour* network) : Module(network) {
    Logger::LogMessage("GDPR module created.");
}

void GDPRModule::ProcessPrivacyPolicySignUp(const std::optional<std::string>& playerId,
                                            const std::optional<std::string>& countryCode,
                                            Block<GDPRStatus> onSuccess, FailBlock onFail) {
    // The success callback holds its own copy of onSuccess and nothing of the module, so a late
    // answer does not depend on the module still being there.
    networkBehaviour->RequestPrivacyPolicyAgreement(
        playerId, countryCode,
        [onSuccess](const nlohmann::ordered_json& response) {
            const int status = JSONNodeExtension::GetIntOrDefault(response, "status", 0);
            DelegateUtils::SafeInvoke(onSuccess, static_cast<GDPRStatus>(status));
        },
        std::move(onFail));
}

}  // namespace Korvel::OVRA::Modules::GDPR
