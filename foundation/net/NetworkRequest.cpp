/*
 * Holds what the request kinds share: the field object, sending with a time-out, and the path by
 * which failures reach onFail. A kind's routine calls Send, awaits the exchange and then asks
 * Answered, which reports a failed exchange itself.
 */
#include "foundation/net/NetworkRequest.h"

#include <utility>

#include "foundation/net/NetworkForm.h"
#include "platform/engine/Log.h"

// Anything but a JSON object, null included, starts as an empty object, so keyed writes and member
// iteration work.
NetworkRequest::NetworkRequest(nlohmann::ordered_json initialData)
    : data(initialData.is_object() ? std::move(initialData) : nlohmann::ordered_json::object()) {}

NetworkRequest::~NetworkRequest() = default;

void NetworkRequest::Prepare() { prepared = true; }

void NetworkRequest::ProcessError(int64_t code, const std::string& message) {
    DelegateUtils::SafeInvoke(onFail, code, message);
}

void NetworkRequest::AddRequestValue(const std::string& key, const nlohmann::ordered_json& value) {
    if (value.is_null() || value.is_discarded()) return;
    data[key] = value;
}

namespace {
engine::Routine Nothing() { co_return; }
}  // namespace

// The failure is reported before the caller gets its routine.
engine::Routine NetworkRequest::Refuse(const char* kind) {
    const std::string text =
        std::string(kind) + " must be owned by a std::shared_ptr to run. url: " + NetworkForm::MaskedUrl(url);
    engine::LogError(text);
    ProcessError(-1, text);
    return Nothing();
}

// Needs `request` to be set already.
void NetworkRequest::Send() {
    request->SetTimeout(timeout);
    request->Send();
}

bool NetworkRequest::Answered() {
    switch (request->Result()) {
        case net::HttpResult::Success: return true;
        case net::HttpResult::ConnectionError:
        case net::HttpResult::ProtocolError: ProcessError(request->ResponseCode(), request->Error()); return false;
        default: ProcessError(-1, request->Error()); return false;
    }
}
