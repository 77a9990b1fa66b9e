/*
 * Takes the promo code out of the pending launch query and has it redeemed over the network.
 * CheckPendingQuery reads the query from the adapter, CodeOfQuery extracts the code, and the
 * answer is stored in codesState before onSuccess runs, so the callback can already read the
 * reward. usedQuery_ links the check with its callbacks and remembers only the latest query.
 */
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
    // The "?" makes the bare text a URI with a query part: "code=AB&x=1" is parsed as
    // "?code=AB&x=1" and yields "AB".
    const android::Uri uri = android::Uri::Parse("?" + query);
    // "code" alone is a parameter without a value: there is no code to send.
    if (!uri.HasQueryValue("code")) return std::nullopt;
    auto code = uri.QueryParameter("code");
    if (!code || code->empty()) return std::nullopt;
    return code;
}

void CodesModule::CheckPendingQuery(Block<> onSuccess, FailBlock onFail) {
    const std::optional<std::string> query = adapter_ ? adapter_->PendingQuery() : std::nullopt;
    if (!query) {
        Utils::Common::SafeInvoke(onFail, FailCode::EmptyPendingQuery, "There is no pending query.");
        return;
    }
    if (usedQuery_ == query) {
        Utils::Common::SafeInvoke(onFail, FailCode::EmptyPendingQuery, "The pending query was redeemed already.");
        return;
    }
    auto code = CodeOfQuery(*query);
    if (!code) {
        Utils::Common::SafeInvoke(onFail, FailCode::IncorrectPendingCode, "There is wrong pending code within query");
        return;
    }
    // Set before sending: a failure reported at once would otherwise be reset first and then
    // marked as used again.
    usedQuery_ = query;
    networkBehaviour->RequestRedeemCode(
        *code,
        [this, onSuccess](const nlohmann::ordered_json& response) {
            // find is called only on an object, and the iterator is read only once the member is
            // known to exist.
            auto it = response.is_object() ? response.find("action_data") : response.end();
            if (!response.is_object() || it == response.end())
                codesState.SetPendingBonusData(nlohmann::ordered_json::object());
            else if (it->is_object())
                codesState.SetPendingBonusData(*it);
            else
                codesState.SetPendingBonusData(std::nullopt);
            DelegateUtils::SafeInvoke(onSuccess);
        },
        [this, used = *query, onFail](int64_t failCode, const std::string& message) {
            // Not redeemed: a later check (the next resume) sends it again.
            if (usedQuery_ == used) usedQuery_.reset();
            DelegateUtils::SafeInvoke(onFail, failCode, message);
        });
}

}  // namespace Korvel::OVRA::Modules::Codes
