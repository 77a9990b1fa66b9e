/*
 * Turns each SDK exchange into a request object and runs it as a routine on the engine component.
 * A call builds the request from the caller's data, adds fields from the Manager's state if that
 * state is still alive, and passes it to Run, which applies the time-out and starts it. The state
 * is held weakly and locked per call, so a request made without it still goes out, with fewer
 * fields. Modules reach the component through the link class, which looks up its target on every
 * call.
 */
#include "backend/ovra/Networking.h"

#include <system_error>

#include <fmt/format.h>

#include "backend/ovra/Common.h"
#include "backend/ovra/Logger.h"
#include "backend/ovra/State.h"
#include "foundation/core/Security.h"

namespace Korvel::OVRA::Networking {

namespace {
// A missing value becomes a JSON null, so its key is still added to the request rather than left
// out.
Json OrNull(const std::optional<std::string>& value) { return value ? Json(*value) : Json(); }

// "ovra_key", "app_id" and, when asked, "udid": the fields that name the app and the device.
void AddAppFields(NetworkRequest& request, const General::IState& state, bool withDevice) {
    request.AddRequestValue("ovra_key", OrNull(state.ApiKey()));
    request.AddRequestValue("app_id", state.AppId());
    if (withDevice) request.AddRequestValue("udid", OrNull(state.DeviceId()));
}
}  // namespace

OvraNetworkApiRequest::OvraNetworkApiRequest(const std::string& command, Json data, JsonBlock success, FailBlock fail)
    : NetworkApiRequest(fmt::format("{0}/{1}", Utils::Common::ApiUrl(), command), std::move(data), std::move(success),
                        std::move(fail)) {
    // Added once the base holds the caller's data. That data may be null, as it is for the first
    // launch, so this can be the first field of the body.
    AddRequestValue("vra_version", Utils::Common::Version());
}

void OvraNetworkApiRequest::Prepare() {
    // Logging comes before the base step, so the entry shows the URL and the fields as they stood
    // before preparation.
    Logger::LogRequest(url, data);
    NetworkApiRequest::Prepare();
}

void OvraNetworkApiRequest::ProcessError(int64_t code, const std::string& message) {
    // The failure is logged before the base class handles it, so the log entry comes ahead of
    // whatever that handling sets off.
    Logger::LogError(code, message);
    NetworkApiRequest::ProcessError(code, message);
}

OvraNetworkFileRequest::OvraNetworkFileRequest(std::string urlString, Block<std::string> success, FailBlock fail)
    : NetworkFileRequest(kFileNameTemplate, std::move(urlString), std::move(success), std::move(fail)) {}

void OvraNetworkFileRequest::PrepareFinished(const std::string& filename) {
    Logger::LogMessage("Start downloading file " + filename + " from: " + url);
}

void OvraNetworkFileRequest::DownloadFinished() {
    std::error_code ec;
    // The error_code overload does not throw, so a file that cannot be measured is logged as 0.
    // The division drops the remainder: 2560 bytes give "2Kb" and 1000 bytes give "0Kb".
    const auto bytes = std::filesystem::file_size(tempFileName, ec);
    Logger::LogMessage("Downloaded file size: " + std::to_string(ec ? 0 : bytes / 1024) + "Kb");
}

void NetworkBehaviour::Run(const std::shared_ptr<NetworkRequest>& request) {
    // Has to come before Start() so that the routine begins with the chosen limit; when none was
    // set, the request keeps its own.
    if (timeout_) request->SetTimeout(*timeout_);
    StartRoutine(request->Start());
}

void NetworkBehaviour::RequestFirstLaunch(JsonBlock onSuccess, FailBlock onFail) {
    Run(std::make_shared<OvraNetworkApiRequest>("firstcheck", nullptr, std::move(onSuccess), std::move(onFail)));
}

void NetworkBehaviour::RequestVersionCheck(Json parameters, JsonBlock onSuccess, FailBlock onFail) {
    auto request = std::make_shared<OvraNetworkApiRequest>("version/check", std::move(parameters), std::move(onSuccess),
                                                           std::move(onFail));
    // The state's fields follow the caller's parameters. Without a state, the check is sent with
    // just those parameters and "vra_version".
    if (auto state = state_.lock()) {
        AddAppFields(*request, *state, true);
        request->AddRequestValue("res", state->DeviceModel());
        request->AddRequestValue("rev", state->AppVersion());
        // The system's name is the key and its version the value: a DeviceOS() of "android" with
        // version "13" adds the field "android" holding "13".
        request->AddRequestValue(state->DeviceOS(), state->DeviceOSVersion());
        request->AddRequestValue("mods", state->ActiveModulesString());
    }
    Run(request);
}

void NetworkBehaviour::SendAdditionalAppInfo(Json parameters, JsonBlock onSuccess, FailBlock onFail) {
    auto request = std::make_shared<OvraNetworkApiRequest>("appcheck", std::move(parameters), std::move(onSuccess),
                                                           std::move(onFail));
    if (auto state = state_.lock()) {
        // Names the app but not the device: "udid" is left out here, unlike in the version check.
        AddAppFields(*request, *state, false);
        request->AddRequestValue("app_name", state->AppName());
        request->AddRequestValue("app_url", state->UrlScheme());
    }
    Run(request);
}

void NetworkBehaviour::DownloadArchive(const std::string& urlString, Block<std::string> onSuccess, FailBlock onFail) {
    auto request = std::make_shared<OvraNetworkFileRequest>(urlString, std::move(onSuccess), std::move(onFail));
    // Only a positive limit is applied. The test also guards the cast, since a negative number
    // would turn into a huge size_t. The locked state lives until the end of the if statement,
    // which keeps the configuration pointer usable for both reads.
    if (auto state = state_.lock(); state && state->Configuration() && state->Configuration()->maxArchiveBytes > 0)
        request->SetMaxBytes(static_cast<size_t>(state->Configuration()->maxArchiveBytes));
    Run(request);
}

void NetworkBehaviour::RequestRedeemCode(const std::optional<std::string>& code, JsonBlock onSuccess, FailBlock onFail) {
    auto request = std::make_shared<OvraNetworkApiRequest>("code/use", nullptr, std::move(onSuccess), std::move(onFail));
    if (auto state = state_.lock()) AddAppFields(*request, *state, true);
    // Outside the state check, so the code is sent even when the app and device fields cannot be
    // added.
    request->AddRequestValue("code", code.value_or(std::string()));
    Run(request);
}

void NetworkBehaviour::RequestPrivacyPolicyAgreement(const std::optional<std::string>& playerId,
                                                     const std::optional<std::string>& countryCode,
                                                     JsonBlock onSuccess, FailBlock onFail) {
    auto request =
        std::make_shared<OvraNetworkApiRequest>("privacy/agreement", nullptr, std::move(onSuccess), std::move(onFail));
    request->AddRequestValue("country", OrNull(countryCode));
    request->AddRequestValue("game_player_id", OrNull(playerId));
    // Declared outside the block because the key below needs it after the state's lock has been
    // released; it stays empty when there is no state.
    std::optional<std::string> deviceId;
    if (auto state = state_.lock()) {
        AddAppFields(*request, *state, true);
        deviceId = state->DeviceId();
    }
    const std::string randKey = ::Korvel::Utils::Security::GetRandKey();
    // The same random value is sent here and used for the key below. Drawing a second one would
    // leave the two fields out of step.
    request->AddRequestValue("rand_key", randKey);
    // The device identifier comes first, then the player's, with nothing between them: "d1" and
    // "p7" give "d1p7". A missing one counts as empty text here, although "game_player_id" itself
    // is sent as null.
    request->AddRequestValue("key", Utils::Security::GetServerKey(deviceId.value_or(std::string()) +
                                                                      playerId.value_or(std::string()),
                                                                  randKey, "{0}{1}{2}"));
    Run(request);
}

void NetworkBehaviourLink::RequestFirstLaunch(JsonBlock onSuccess, FailBlock onFail) {
    // When the component is gone, both callbacks are dropped unrun, so a caller must not count on
    // getting an answer. The other forwarding methods behave the same way.
    if (auto* t = target_.Get()) t->RequestFirstLaunch(std::move(onSuccess), std::move(onFail));
}
void NetworkBehaviourLink::RequestVersionCheck(Json parameters, JsonBlock onSuccess, FailBlock onFail) {
    if (auto* t = target_.Get()) t->RequestVersionCheck(std::move(parameters), std::move(onSuccess), std::move(onFail));
}
void NetworkBehaviourLink::SendAdditionalAppInfo(Json parameters, JsonBlock onSuccess, FailBlock onFail) {
    if (auto* t = target_.Get()) t->SendAdditionalAppInfo(std::move(parameters), std::move(onSuccess), std::move(onFail));
}
void NetworkBehaviourLink::DownloadArchive(const std::string& urlString, Block<std::string> onSuccess, FailBlock onFail) {
    // The address can be passed by reference because the component copies it into the request
    // before returning.
    if (auto* t = target_.Get()) t->DownloadArchive(urlString, std::move(onSuccess), std::move(onFail));
}
void NetworkBehaviourLink::RequestRedeemCode(const std::optional<std::string>& code, JsonBlock onSuccess,
                                             FailBlock onFail) {
    if (auto* t = target_.Get()) t->RequestRedeemCode(code, std::move(onSuccess), std::move(onFail));
}
void NetworkBehaviourLink::RequestPrivacyPolicyAgreement(const std::optional<std::string>& playerId,
                                                         const std::optional<std::string>& countryCode,
                                                         JsonBlock onSuccess, FailBlock onFail) {
    // Both optionals are copied into the request's fields during the call, so the caller's values
    // need not outlive it.
    if (auto* t = target_.Get())
        t->RequestPrivacyPolicyAgreement(playerId, countryCode, std::move(onSuccess), std::move(onFail));
}

}  // namespace Korvel::OVRA::Networking
