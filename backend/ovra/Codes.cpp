#include "backend/ovra/Codes.h"

#include "backend/ovra/Common.h"
#include "backend/ovra/Logger.h"
#include "backend/ovra/Networking.h"
#include "platform/android/Uri.h"

namespace Korvel::OVRA::Modules::Codes {

using Utils::FailCode;

CodesModule::CodesModule(Networking::INetworkBehaviour* network, Native::INativeAdapter* adapter)
    : Module(network), adapter_(adapter) {
    Activate();
    Logger::LogMessage("Codes module created.");
}

std::optional<std::string> CodesModule::CodeOfQuery(const std::string& query) {
    return android::Uri::Parse("?" + query).QueryParameter("code");
}

void CodesModule::CheckPendingQuery(Block<> onSuccess, FailBlock onFail) {
    const std::optional<std::string> query = adapter_ ? adapter_->PendingQuery() : std::nullopt;
    if (!query) {
        Utils::Common::SafeInvoke(onFail, FailCode::EmptyPendingQuery, "There is no pending query.");
        return;
    }
    auto code = CodeOfQuery(*query);
    if (!code) {
        Utils::Common::SafeInvoke(onFail, FailCode::IncorrectPendingCode, "There is wrong pending code within query");
        return;
    }
    networkBehaviour->RequestRedeemCode(
        *code,
        [this, onSuccess](const nlohmann::ordered_json& response) {
            auto it = response.is_object() ? response.find("action_data") : response.end();
            if (!response.is_object() || it == response.end())
                codesState.SetPendingBonusData(nlohmann::ordered_json::object());
            else if (it->is_object())
                codesState.SetPendingBonusData(*it);
            else
                codesState.SetPendingBonusData(std::nullopt);
            DelegateUtils::SafeInvoke(onSuccess);
        },
        std::move(onFail));
}

}  // namespace Korvel::OVRA::Modules::Codes
