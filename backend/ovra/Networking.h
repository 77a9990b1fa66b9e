#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/core/Delegates.h"
#include "foundation/net/NetworkRequest.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Korvel::OVRA::General {
class IState;
}

namespace Korvel::OVRA::Networking {

using Json = nlohmann::ordered_json;

// Every exchange of the SDK with its backend.
class INetworkBehaviour {
public:
    virtual ~INetworkBehaviour() = default;
    virtual void RequestFirstLaunch(JsonBlock onSuccess, FailBlock onFail) = 0;
    virtual void RequestVersionCheck(Json parameters, JsonBlock onSuccess, FailBlock onFail) = 0;
    virtual void SendAdditionalAppInfo(Json parameters, JsonBlock onSuccess, FailBlock onFail) = 0;
    virtual void DownloadArchive(const std::string& urlString, Block<std::string> onSuccess, FailBlock onFail) = 0;
    // A null code goes as the empty text.
    virtual void RequestRedeemCode(const std::optional<std::string>& code, JsonBlock onSuccess, FailBlock onFail) = 0;
    virtual void RequestPrivacyPolicyAgreement(const std::optional<std::string>& playerId,
                                               const std::optional<std::string>& countryCode, JsonBlock onSuccess,
                                               FailBlock onFail) = 0;
};

// One command of the backend's API: a form POST to "{apiUrl}/{command}" that carries
// "vra_version" after the caller's fields. Logged before it is sent and when it fails.
class OvraNetworkApiRequest : public NetworkApiRequest {
public:
    OvraNetworkApiRequest(const std::string& command, Json data, JsonBlock onSuccess, FailBlock onFail);
    void Prepare() override;
    void ProcessError(int64_t code, const std::string& message) override;
};

// One download into "{temp}/ovra_archive_{n}.tmp".
class OvraNetworkFileRequest : public NetworkFileRequest {
public:
    static constexpr const char* kFileNameTemplate = "ovra_archive_{0}.tmp";
    OvraNetworkFileRequest(std::string urlString, Block<std::string> onSuccess, FailBlock onFail);
    void PrepareFinished(const std::string& filename) override;
    void DownloadFinished() override;
};

// The request component on the SDK's hidden object: its routines run the requests. The state
// values come from the Manager's state, handed over once it exists.
class NetworkBehaviour : public engine::Component, public INetworkBehaviour {
public:
    void SetState(std::weak_ptr<const General::IState> state) { state_ = std::move(state); }

    void RequestFirstLaunch(JsonBlock onSuccess, FailBlock onFail) override;
    void RequestVersionCheck(Json parameters, JsonBlock onSuccess, FailBlock onFail) override;
    void SendAdditionalAppInfo(Json parameters, JsonBlock onSuccess, FailBlock onFail) override;
    void DownloadArchive(const std::string& urlString, Block<std::string> onSuccess, FailBlock onFail) override;
    void RequestRedeemCode(const std::optional<std::string>& code, JsonBlock onSuccess, FailBlock onFail) override;
    void RequestPrivacyPolicyAgreement(const std::optional<std::string>& playerId,
                                       const std::optional<std::string>& countryCode, JsonBlock onSuccess,
                                       FailBlock onFail) override;

    // Tests shorten the exchange time-out; the SDK keeps the request layer's.
    void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

private:
    void Run(const std::shared_ptr<NetworkRequest>& request);
    std::weak_ptr<const General::IState> state_;
    std::optional<std::chrono::milliseconds> timeout_;
};

// What the modules hold: forwards to the request component while it exists; once it has been
// destroyed a call does nothing (like a request whose host went before the answer).
class NetworkBehaviourLink : public INetworkBehaviour {
public:
    explicit NetworkBehaviourLink(engine::Ref<NetworkBehaviour> target) : target_(std::move(target)) {}

    void RequestFirstLaunch(JsonBlock onSuccess, FailBlock onFail) override;
    void RequestVersionCheck(Json parameters, JsonBlock onSuccess, FailBlock onFail) override;
    void SendAdditionalAppInfo(Json parameters, JsonBlock onSuccess, FailBlock onFail) override;
    void DownloadArchive(const std::string& urlString, Block<std::string> onSuccess, FailBlock onFail) override;
    void RequestRedeemCode(const std::optional<std::string>& code, JsonBlock onSuccess, FailBlock onFail) override;
    void RequestPrivacyPolicyAgreement(const std::optional<std::string>& playerId,
                                       const std::optional<std::string>& countryCode, JsonBlock onSuccess,
                                       FailBlock onFail) override;

private:
    engine::Ref<NetworkBehaviour> target_;
};

}  // namespace Korvel::OVRA::Networking
