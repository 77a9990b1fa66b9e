/*
 * Implements the clock, backend and clan services for running without a real backend, and bundles
 * them with the engine's text assets in MakeOfflineServices. The clock still contacts its
 * configured address, but learns from it only whether the network can be reached, and passes the
 * outcome to its subscribers as an event. It needs Init before it accepts subscribers or checks.
 * The backend and clan services contact no server: they keep the state they are given, and report
 * failure or write to the log where a server or a screen would be needed.
 */
#include "tests/framework/doubles/OfflineServices.h"

#include <utility>

#include "foundation/core/Logger.h"
#include "platform/engine/Random.h"
#include "platform/net/HttpClient.h"

namespace {
constexpr const char* kClockTag = "Chronometer";

// Hands back from ToJson exactly what InitState received, so clan data passes unchanged through a
// load and a save.
class OfflineClanCore : public IClanCore {
public:
    void InitState(const nlohmann::ordered_json& state) override { state_ = state; }
    nlohmann::ordered_json ToJson() override { return state_; }
    void ConnectWithGame(IGameAdapter*, IAnalyticsAdapter*) override {}
    void Show(const ScreenRoot&) override { GameCore::Logger::Log("ClanCore", "The clans are not in this build."); }
    void ShowFragment(const ScreenRoot& root, FragmentKind) override { Show(root); }
    void ShowFragment(const ScreenRoot& root, const std::string&, const nlohmann::ordered_json&, bool) override {
        Show(root);
    }
    // The stand-in never opens a screen, so its listeners are never called.
    uint64_t AddOnClansShowStateChanged(Block<bool>) override { return 0; }
    void RemoveOnClansShowStateChanged(uint64_t) override {}

private:
    nlohmann::ordered_json state_;
};
}  // namespace

OfflineTimeModule::OfflineTimeModule(std::function<int64_t()> deviceUtcNow) : deviceUtcNow_(std::move(deviceUtcNow)) {}

OfflineTimeModule::~OfflineTimeModule() = default;

// The first parameters stay in force; a second call only warns.
void OfflineTimeModule::Init(const TimeModuleParams& params) {
    if (initiated_) {
        GameCore::Logger::Warning(kClockTag, "The clock is already created.");
        return;
    }
    params_ = params;
    initiated_ = true;
}

// Without an address the result is raised inside this call, otherwise later from the request's
// callback. Subscribers therefore have to be added beforehand to hear either one.
void OfflineTimeModule::Validate() {
    if (!initiated_) {
        GameCore::Logger::Warning(kClockTag, "Validate called before the clock exists.");
        return;
    }
    if (params_.url.empty()) {
        Unreachable();
        return;
    }
    // The random number changes the address from one check to the next, so an HTTP cache does not
    // answer with an older reply.
    const std::string salt = std::to_string(engine::Random::Range(0, 2147483647));
    // A finished request is kept while its own callback may still be running.
    if (request_) retired_.push_back(std::move(request_));
    // A subscriber may call Validate from within the callback. The finished request then owns the
    // function still on the stack, so it waits in retired_ until a Validate outside a callback
    // frees it.
    if (!inCallback_) retired_.clear();
    request_ = net::HttpRequest::Get(params_.url + "?" + params_.saltKey + "=" + salt);
    request_->SetTimeout(std::chrono::seconds(5));
    // The callback needs the request it belongs to, while request_ changes with the next Validate.
    net::HttpRequest* sent = request_.get();
    request_->SetOnDone([this, sent] {
        inCallback_ = true;
        // Everything but a connection error counts as reached, whatever the answer contains.
        const bool reached = sent->Result() != net::HttpResult::ConnectionError;
        if (!reached) {
            Unreachable();
        } else {
            // The answer cannot be verified here: treated like an answer that is not correct.
            Raise(params_.workWithoutInternet ? ChronometerEventType::ValidatedOffline
                                              : ChronometerEventType::ServerAnswerNotCorrect);
        }
        inCallback_ = false;
    });
    request_->Send();
}

// Shared by the missing address and the failed connection. With workWithoutInternet set, both
// count as an offline validation instead of an error.
void OfflineTimeModule::Unreachable() {
    Raise(params_.workWithoutInternet ? ChronometerEventType::ValidatedOffline : ChronometerEventType::ServerNotAvailable);
}

void OfflineTimeModule::Raise(ChronometerEventType type) { onUpdate_.Invoke(ChronometerEventArgs(type)); }

// Before Init nothing is subscribed and 0 is returned, so the handler is lost and has to be added
// again afterwards.
uint64_t OfflineTimeModule::AddChronometerUpdate(UpdateHandler handler) {
    if (!initiated_) {
        GameCore::Logger::Warning(kClockTag, "No clock to subscribe to.");
        return 0;
    }
    return onUpdate_.Add(std::move(handler));
}

void OfflineTimeModule::RemoveChronometerUpdate(uint64_t token) { onUpdate_.Remove(token); }

// The handler is given out once; later calls, and calls before Init, get an empty function. The
// handler itself ignores the pause flag.
std::function<void(bool)> OfflineTimeModule::RequestPauseHandler() {
    if (!initiated_ || pauseHandlerGiven_) return nullptr;
    pauseHandlerGiven_ = true;
    return [](bool) {};
}

// Before Init the result is JSON null. Afterwards the time is written as text, which is the form
// FromJson accepts.
nlohmann::ordered_json OfflineTimeModule::ToJson() {
    if (!initiated_) return nullptr;
    return nlohmann::ordered_json{{"ltsvtm", std::to_string(ActualTime())}};
}

// A wrong shape, a missing key or a value that is not text leaves the earlier time alone. Text
// that does not begin with a number, or one too large for 64 bits, sets it to 0. Trailing
// characters are ignored, so \"12x\" reads as 12.
void OfflineTimeModule::FromJson(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return;
    auto it = json.find("ltsvtm");
    if (it == json.end() || !it->is_string()) return;
    try {
        lastSaveTime_ = std::stoll(it->get<std::string>());
    } catch (const std::exception&) {
        lastSaveTime_ = 0;
    }
}

// The configuration is checked before its key, and a failure returns before started_ or the file
// list is touched.
void OfflineOVRA::Start(const OVRAConfiguration* configuration, Block<> onSuccess, FailBlock onFail) {
    if (configuration == nullptr) {
        DelegateUtils::SafeInvoke(onFail, 3, "There is no configuration provided at.");
        return;
    }
    if (!configuration->apiKey) {
        DelegateUtils::SafeInvoke(onFail, 2, "There is no apiKey provided at.");
        return;
    }
    encryptionFiles_ = configuration->encryptionFiles;
    started_ = true;
    DelegateUtils::SafeInvoke(onSuccess);
}

// Fails in either case with -1; the message tells whether Start had succeeded before.
void OfflineOVRA::SignUpPrivacyPolicy(const std::string&, const std::string&, Block<GDPRStatus>, FailBlock onFail) {
    // Nothing reaches a server here, so the agreement is not recorded.
    DelegateUtils::SafeInvoke(onFail, -1, started_ ? "The backend server is not in this build."
                                                   : "The backend SDK is not started.");
}

// State that arrives before a successful Start is dropped, so Start has to come first in a load.
void OfflineOVRA::FromJson(const nlohmann::ordered_json& json) {
    if (started_) state_ = json;
}

// The service keeps ownership, so the returned pointer is valid as long as the service. A second
// call warns and returns the same core with its state.
IClanCore* OfflineClansService::Init(const ClanSettingsSource&) {
    if (core_) {
        GameCore::Logger::Warning("ClanCore", "'ClanCore.Init' called twice.");
        return core_.get();
    }
    core_ = std::make_unique<OfflineClanCore>();
    return core_.get();
}

// deviceUtcNow supplies the device time for the clock and is moved into it. Each call creates new
// services that share no state with those of an earlier call.
ExternalServices MakeOfflineServices(std::function<int64_t()> deviceUtcNow) {
    ExternalServices services;
    services.clock = std::make_shared<OfflineTimeModule>(std::move(deviceUtcNow));
    services.ovra = std::make_shared<OfflineOVRA>();
    services.clans = std::make_shared<OfflineClansService>();
    services.textAssets = std::make_shared<EngineTextAssets>();
    return services;
}
