/*
 * Sends JSON fields as a form POST and sorts the answer into the success or the failure path.
 * Start passes a shared pointer to Run, a coroutine that prepares the request if needed, sends it,
 * waits and reads the envelope. Prepare copies the fields into the form, so data changed after it
 * does not travel. Problems found on the way are reported to both the log and the crash reporter,
 * with secrets masked by NetworkForm.
 */
#include <utility>

#include "foundation/net/NetworkEnvelope.h"
#include "foundation/net/NetworkForm.h"
#include "foundation/net/NetworkRequest.h"
#include "platform/engine/Log.h"
#include "platform/net/RoutineAwait.h"
#include "platform/sdk/crash/CrashReporter.h"

namespace {
void Report(const std::string& text) {
    engine::LogError(text);
    sdk::crash::RecordNonFatal(text);
}
}  // namespace

NetworkApiRequest::NetworkApiRequest(std::string address, nlohmann::ordered_json fields, JsonBlock success,
                                     FailBlock fail)
    : NetworkApiRequest(std::move(fields), std::move(success), std::move(fail)) {
    // Assigned in the body because a delegating constructor can have no other initialisers.
    url = std::move(address);
}

NetworkApiRequest::NetworkApiRequest(nlohmann::ordered_json fields, JsonBlock success, FailBlock fail)
    : NetworkRequest(std::move(fields)), onSuccess(std::move(success)) {
    onFail = std::move(fail);
}

void NetworkApiRequest::Prepare() {
    prepared = true;
    net::FormFields fields;
    for (auto& pair : NetworkForm::Flatten(data)) {
        // A report does not stop the request: a null field "a" is reported and still sent with an
        // empty value. It has to come before the key is moved out below.
        if (!pair.key || !pair.value) {
            Report("ArgumentNullException in NetworkApiRequest. url: " + NetworkForm::MaskedUrl(url) +
                   "; item.Key: " + pair.key.value_or(NetworkForm::kNothing) +
                   "; item.Value: " + NetworkForm::ReportedValue(pair.key, pair.value));
        }
        // A field without a name cannot travel; one without a value goes as the empty text.
        if (pair.key) fields.emplace_back(std::move(*pair.key), pair.value.value_or(std::string()));
    }
    request = net::HttpRequest::PostForm(url, fields);
}

engine::Routine NetworkApiRequest::Start() {
    // Run takes the pointer by value, so the coroutine itself keeps the request alive while it
    // waits.
    auto self = Self<NetworkApiRequest>();
    if (!self) return Refuse("NetworkApiRequest");
    return Run(std::move(self));
}

engine::Routine NetworkApiRequest::Run(std::shared_ptr<NetworkApiRequest> self) {
    if (!self->Prepared()) self->Prepare();
    if (!self->request) {
        Report("NullReferenceException in NetworkApiRequest. url: " + NetworkForm::MaskedUrl(self->url) +
               "; data: " + NetworkForm::MaskedDump(self->data));
        self->ProcessError(-1, "The request could not be prepared: " + NetworkForm::MaskedUrl(self->url));
        co_return;
    }
    self->Send();
    co_await *self->request;
    // Without an answer, this function calls neither callback itself.
    if (!self->Answered()) co_return;

    // An answer that arrived can still be a failure: an "error_code" of 5 with "error_msg" "x"
    // ends in ProcessError(5, "x").
    auto outcome = NetworkEnvelope::Read(self->request->Body(), NetworkEnvelope::MessageRule::ErrorMsgThenErrorMessage);
    if (outcome.success)
        DelegateUtils::SafeInvoke(self->onSuccess, outcome.response);
    else
        self->ProcessError(outcome.code, outcome.message);
}
