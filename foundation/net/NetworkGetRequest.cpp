/*
 * Runs a GET call whose fields travel in the address. Preparing fixes the address from the url and
 * the fields, so a field added afterwards no longer reaches it. The routine then sends, waits and
 * reads the envelope, ending in onSuccess or in ProcessError.
 */
#include <utility>

#include "foundation/net/NetworkEnvelope.h"
#include "foundation/net/NetworkForm.h"
#include "foundation/net/NetworkRequest.h"
#include "platform/net/RoutineAwait.h"

NetworkGetRequest::NetworkGetRequest(std::string address, nlohmann::ordered_json fields, JsonBlock success,
                                     FailBlock fail)
    : NetworkGetRequest(std::move(fields), std::move(success), std::move(fail)) {
    url = std::move(address);
}

NetworkGetRequest::NetworkGetRequest(nlohmann::ordered_json fields, JsonBlock success, FailBlock fail)
    : NetworkRequest(std::move(fields)), onSuccess(std::move(success)) {
    onFail = std::move(fail);
}

std::string NetworkGetRequest::GenerateUrl() const {
    // Encoded so that outside values can never add fields or cut the address.
    net::FormFields fields;
    // A null value still sends its key, with empty text.
    for (auto it = data.begin(); it != data.end(); ++it)
        fields.emplace_back(it.key(), NetworkForm::ValueText(it.value()).value_or(std::string()));
    return net::AppendQuery(url, fields);
}

void NetworkGetRequest::Prepare() {
    prepared = true;
    request = net::HttpRequest::Get(GenerateUrl());
}

engine::Routine NetworkGetRequest::Start() {
    auto self = Self<NetworkGetRequest>();
    if (!self) return Refuse("NetworkGetRequest");
    return Run(std::move(self));
}

// `self` lives in the coroutine's frame, so the request outlives the await even when the caller
// has dropped its own pointer.
engine::Routine NetworkGetRequest::Run(std::shared_ptr<NetworkGetRequest> self) {
    if (!self->Prepared()) self->Prepare();
    if (!self->request) {
        self->ProcessError(-1, "The request could not be prepared: " + NetworkForm::MaskedUrl(self->url));
        co_return;
    }
    self->Send();
    co_await *self->request;
    // Answered has already reported this failure, so leaving here keeps it to one callback.
    if (!self->Answered()) co_return;

    auto outcome = NetworkEnvelope::Read(self->request->Body(), NetworkEnvelope::MessageRule::ErrorMessageOnly);
    if (outcome.success)
        DelegateUtils::SafeInvoke(self->onSuccess, outcome.response);
    else
        self->ProcessError(outcome.code, outcome.message);
}
