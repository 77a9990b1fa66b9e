/*
 * Runs the SDK's core life cycle: it builds a hidden engine object with the network and pause
 * components, reads the saved state, creates the modules, and then carries out version checks.
 * CreateManager comes first, Start and VersionCheck have an effect only once the state file has
 * been read, and the modules share the one state and the one network behaviour made here. A
 * version check gathers parameters from the modules, sends them, and hands the answer back to the
 * same modules. Pause and quit save the state; resume may repeat the check and looks for a waiting
 * bonus.
 */
#include "backend/ovra/Manager.h"

#include <algorithm>

#include <fmt/format.h>

#include "backend/ovra/Logger.h"
#include "backend/ovra/ModulesFactory.h"
#include "backend/ovra/OutsideJson.h"
#include "backend/ovra/Runtime.h"
#include "foundation/core/DateUtils.h"
#include "foundation/core/JSONNodeExtension.h"
#include "foundation/core/Logger.h"
#include "framework/core/FeatureStorageUtils.h"
#include "framework/services/ChronometerFeature.h"
#include "framework/services/OVRAFilesFeature.h"

namespace Korvel::OVRA::General {

namespace {
using Json = nlohmann::ordered_json;
using namespace JSONNodeExtension;
constexpr const char* kTag = "OVRA";

// Every answer the backend gives means it is reachable again: a version check that failed at start
// must not leave the SDK offline for the rest of the process.
class ReachabilityWatch : public Networking::INetworkBehaviour {
public:
    // The Manager owns this wrapper, so it is held weakly here; a shared pointer would form a
    // cycle and neither would be freed.
    ReachabilityWatch(std::unique_ptr<Networking::INetworkBehaviour> inner, std::weak_ptr<Manager> manager)
        : inner_(std::move(inner)), manager_(std::move(manager)) {}

    void RequestFirstLaunch(JsonBlock onSuccess, FailBlock onFail) override {
        inner_->RequestFirstLaunch(Watch(std::move(onSuccess)), std::move(onFail));
    }
    void RequestVersionCheck(Json parameters, JsonBlock onSuccess, FailBlock onFail) override {
        inner_->RequestVersionCheck(std::move(parameters), Watch(std::move(onSuccess)), std::move(onFail));
    }
    void SendAdditionalAppInfo(Json parameters, JsonBlock onSuccess, FailBlock onFail) override {
        inner_->SendAdditionalAppInfo(std::move(parameters), Watch(std::move(onSuccess)), std::move(onFail));
    }
    void DownloadArchive(const std::string& urlString, Block<std::string> onSuccess, FailBlock onFail) override {
        inner_->DownloadArchive(urlString, Watch(std::move(onSuccess)), std::move(onFail));
    }
    void RequestRedeemCode(const std::optional<std::string>& code, JsonBlock onSuccess,
                           FailBlock onFail) override {
        inner_->RequestRedeemCode(code, Watch(std::move(onSuccess)), std::move(onFail));
    }
    void RequestPrivacyPolicyAgreement(const std::optional<std::string>& playerId,
                                       const std::optional<std::string>& countryCode, JsonBlock onSuccess,
                                       FailBlock onFail) override {
        inner_->RequestPrivacyPolicyAgreement(playerId, countryCode, Watch(std::move(onSuccess)), std::move(onFail));
    }

private:
    // Wraps success callbacks only; failures go to the caller as they are. The offline flag is
    // cleared before onSuccess runs, so the callback already sees the SDK as online. An empty
    // onSuccess is allowed, and the flag is still cleared.
    template <class... Args>
    std::function<void(Args...)> Watch(std::function<void(Args...)> onSuccess) {
        return [manager = manager_, onSuccess = std::move(onSuccess)](Args... args) {
            if (auto live = manager.lock(); live && live->State() && live->State()->NoInternetConection()) {
                live->State()->SetNoInternetConection(false);
                Logger::LogMessage("The backend answered: online again.");
            }
            if (onSuccess) onSuccess(args...);
        };
    }

    std::unique_ptr<Networking::INetworkBehaviour> inner_;
    std::weak_ptr<Manager> manager_;
};
}  // namespace

// The component can outlive its Manager or be detached by Retire, so an event that finds no
// manager is dropped.
void ApplicationBehaviour::OnApplicationPause(bool paused) {
    auto manager = applicationManager.lock();
    if (!manager) return;
    if (paused) manager->OnPauseApplication();
    else manager->OnResumeApplication();
}

// Quit is handled as a pause, which is what gets the state saved before the process ends.
void ApplicationBehaviour::OnApplicationQuit() {
    if (auto manager = applicationManager.lock()) manager->OnPauseApplication();
}

Manager::Manager() = default;
Manager::~Manager() = default;

// A Manager made here has not gone through Create: it has no state, save manager or modules, so
// Start, VersionCheck and SignUpPrivacyPolicy return without calling back. A later CreateManager
// retires and replaces it.
std::shared_ptr<Manager> Manager::Instance() {
    auto& runtime = Runtime::Current();
    if (!runtime.Manager()) runtime.Replace(std::make_shared<Manager>());
    return runtime.Manager();
}

void Manager::CreateManager(Block<std::shared_ptr<Manager>> onSuccess) {
    auto& runtime = Runtime::Current();
    if (auto earlier = runtime.Manager()) earlier->Retire();
    auto manager = std::make_shared<Manager>();
    runtime.Replace(manager);
    manager->Create(std::move(onSuccess));
}

// The behaviour is detached before its object is destroyed, so a pause or quit event that still
// reaches it cannot make the retired Manager save over the new one's state.
void Manager::Retire() {
    retired = true;
    if (auto behaviour = applicationBehaviour.Get()) behaviour->SetApplicationManager({});
    if (auto* object = hiddenObject.Get()) engine::Destroy(object);
}

// Needs the Manager to be owned by a shared_ptr already, since weak_from_this would otherwise give
// an empty pointer. Loading the state file is the last step, so its callback finds the network,
// the components and saveManager in place even if it runs at once.
void Manager::Create(Block<std::shared_ptr<Manager>> onSuccess) {
    Logger::LogMessage("Manager initializing...");
    auto* object = engine::GameObject::Create(kObjectName);
    engine::DontDestroyOnLoad(object);
    hiddenObject = object;
    auto* network = object->AddComponent<Networking::NetworkBehaviour>();
    networkComponent = network;
    networkBehaviour = std::make_unique<ReachabilityWatch>(
        std::make_unique<Networking::NetworkBehaviourLink>(networkComponent), weak_from_this());
    auto* application = object->AddComponent<ApplicationBehaviour>();
    application->SetApplicationManager(weak_from_this());
    applicationBehaviour = application;
    saveManager = std::make_unique<Saving::SaveManager>();
    saveManager->LoadSaveManager(
        engine::Guarded(lifetime_, [this, onSuccess = std::move(onSuccess)] { OnStateFileLoaded(onSuccess); }));
}

// Clean comes after LoadState because the state, and the factory that is given saveManager, need
// the saved records first. onSuccess is last and receives a Manager whose state and modules exist.
void Manager::OnStateFileLoaded(const Block<std::shared_ptr<Manager>>& onSuccess) {
    saveManager->AddSavable(this);
    LoadState();
    saveManager->Clean();
    Logger::LogMessage("Manager initialized.");
    DelegateUtils::SafeInvoke(onSuccess, shared_from_this());
}

void Manager::LoadState() {
    Logger::LogMessage("Loading General State");
    std::optional<Json> data;
    if (auto save = saveManager->GetSave(kStateName)) {
        auto parsed = ParseOutsideJson(save->Data());
        // A damaged record counts as a missing one: the state is then built from a null pointer
        // instead of stopping the start-up.
        if (parsed.is_discarded()) GameCore::Logger::Warning(kTag, "The saved record \"state\" is not JSON; ignored");
        else data = std::move(parsed);
    }
    state = std::make_shared<General::State>(std::make_unique<Native::Android::AndroidAdapter>(),
                                             data ? &*data : nullptr);
    if (auto* network = networkComponent.Get()) network->SetState(state);
    // The comparison is kept before the new version is stored; asked afterwards it would always
    // say current, and the modules would not be force-created after an SDK change.
    const bool current = state->SDKVersion() == General::State::kCurrentSDKVersion;
    if (!current) state->SetSDKVersion(General::State::kCurrentSDKVersion);
    LoadModules(Saving::ModulesFactory(saveManager.get(), /*forceCreate=*/!current));
    Logger::LogMessage("General State loaded");
}

// The order of the list is the order in which modules add request parameters, get answers and hear
// pause and resume. The state receives plain pointers while the Manager keeps ownership. The
// modules in turn use networkBehaviour and state, which are declared before them in the class and
// so are released after them.
void Manager::LoadModules(const Saving::ModulesFactory& factory) {
    Logger::LogMessage("Loading modules...");
    std::vector<Modules::Module*> modules;
    modules.reserve(Saving::ModulesFactory::modulesCount);
    filesModule = factory.CreateFileModule(networkBehaviour.get(), state.get());
    modules.push_back(filesModule.get());
    purchasesModule = factory.CreatePurchasesModule(networkBehaviour.get());
    // The factory may return no purchases module, so this one is checked before it joins the list.
    if (purchasesModule) modules.push_back(purchasesModule.get());
    codesModule = factory.CreateCodesModule(networkBehaviour.get(), state->NativeDataAdapter());
    modules.push_back(codesModule.get());
    gdprModule = factory.CreateGDPRModule(networkBehaviour.get());
    modules.push_back(gdprModule.get());
    state->SetModules(std::move(modules));
    Logger::LogMessage("Modules loaded.");
}

// Does nothing before the state file has been read or without a configuration, so call it from
// CreateManager's onSuccess or later.
void Manager::Start(std::shared_ptr<const OVRAConfiguration> configuration) {
    if (!state || !configuration) return;
    state->SetConfiguration(configuration);
    ReadDefaults(*configuration);
    Logger::LogFormat("OVRA:: Started: version: {0} url: {1} app: {2} {3} device: {4} modules: {5}",
                      configuration->version, configuration->apiUrl, state->AppId(), state->AppVersion(),
                      state->DeviceModel(), state->ActiveModulesString());
    if (filesModule) filesModule->UpdateRuntimeReplaceAllowed(true);
}

void Manager::ReadDefaults(const OVRAConfiguration& configuration) {
    // Both values are reset first, so a second Start does not append its rows to the old ones, and
    // an unreadable file leaves no classes and a tax of 0.
    purchasers.clear();
    storeTax = 0;
    std::string text;
    if (auto* files = FeatureStorageUtils::Get<OVRAFilesFeature>()) {
        text = files->TextByName(configuration.configName);
    } else {
        FeatureStorageUtils::WarnAbsentOnce(kTag, OVRAFilesFeature::kName, "the defaults file reads as empty");
    }
    const Json defaults = ParseOutsideJson(text);
    if (!defaults.is_object()) {
        GameCore::Logger::Warning(kTag, "The defaults file \"" + configuration.configName +
                                            "\" is empty or not a JSON object: no purchaser classes, store tax 0");
        return;
    }
    if (const Json* rows = Member(defaults, "purchasers"); rows != nullptr && rows->is_array()) {
        for (const auto& row : *rows) purchasers.push_back(PurchaserData::FromJson(row));
    }
    storeTax = GetFloatOrDefault(defaults, "store_tax", 0.0f);
}

// Without a state neither callback runs. The first launch sends one extra request and continues
// with LaunchStep only when that succeeds.
void Manager::VersionCheck(Block<> onSuccess, FailBlock onFail) {
    if (!state) return;
    if (state->FirstLaunch()) FirstLaunchStep(std::move(onSuccess), std::move(onFail));
    else LaunchStep(std::move(onSuccess), std::move(onFail));
}

void Manager::FirstLaunchStep(Block<> onSuccess, FailBlock onFail) {
    Logger::LogMessage("Processing first launch stuff...");
    // The flag is cleared before the request goes out, so a later VersionCheck goes straight to
    // LaunchStep whatever the answer is.
    state->SetFirstLaunch(false);
    networkBehaviour->RequestFirstLaunch(
        engine::Guarded(lifetime_,
                        [this, onSuccess, onFail](const Json&) {
                            Logger::LogMessage("First launch processed.");
                            LaunchStep(onSuccess, onFail);
                        }),
        engine::Guarded(lifetime_, [this, onFail](int64_t code, const std::string& message) {
            state->SetNoInternetConection(true);
            Logger::LogError(code, message);
            DelegateUtils::SafeInvoke(onFail, code, message);
        }));
}

void Manager::LaunchStep(Block<> onSuccess, FailBlock onFail) {
    Logger::LogMessage("Processing launch stuff...");
    Json parameters = Json::object();
    // FirstSave is cleared only by a successful answer in OnVersionChecked, so "first" is sent
    // again after a failed check.
    if (state->FirstSave()) parameters["first"] = "1";
    const auto* configuration = state->Configuration();
    if (configuration != nullptr && configuration->forceFilesCheck) parameters["force_files"] = "1";
    for (auto* module : state->GetModules())
        if (module != nullptr) module->AddParametersToServerGlobarRequestParameters(parameters);
    networkBehaviour->RequestVersionCheck(
        std::move(parameters),
        engine::Guarded(lifetime_,
                        [this, onSuccess, onFail](const Json& data) { OnVersionChecked(data, onSuccess, onFail); }),
        engine::Guarded(lifetime_, [this, onFail](int64_t code, const std::string& message) {
            state->SetNoInternetConection(true);
            Logger::LogError(code, message);
            DelegateUtils::SafeInvoke(onFail, code, message);
            // A failed check counts as processed too, which lets OnResumeApplication try again.
            isLaunchProcessed = true;
        }));
}

// Takes the answer by value because a missing "q" is added to it before the modules read it. An
// answer that is no object, or has no "q", gives an empty info and so resets the flags below to
// their defaults. A "q" of another type leaves info unset and the flags as they were.
void Manager::OnVersionChecked(Json data, const Block<>& onSuccess, const FailBlock& onFail) {
    state->SetFirstSave(false);
    Logger::LogRequest("version/check", data);
    std::optional<Json> info;
    if (!data.is_object()) {
        info = Json::object();
    } else if (auto q = data.find("q"); q == data.end()) {
        data["q"] = Json::object();
        info = Json::object();
    } else if (q->is_object()) {
        info = *q;
    }
    if (info) {
        Logger::LogMessage("Processing additional info.");
        // Absent fields are written as defaults, not skipped: a "q" holding only "show_rating":
        // true turns rating on and sets the other three to false, 0 and false.
        state->SetNeedForceUpdate(GetBoolOrDefault(*info, "need_forced_update", false));
        state->SetRatingEnabled(GetBoolOrDefault(*info, "show_rating", false));
        state->SetDayXTimestamp(GetLongOrDefault(*info, "time_rating_reset", 0));
        state->SetUseLocalFiles(GetBoolOrDefault(*info, "use_local_files", false));
    }
    // Read once, so the branch in the loop and the onSuccess call after it agree even if a module
    // changes the flag meanwhile. Either the files module receives the callbacks or onSuccess is
    // called here, not both.
    const bool replaceAllowed = filesModule && filesModule->State().isRuntimeReplaceAllowed;
    for (auto* module : state->GetModules()) {
        if (module == nullptr) continue;
        // The files module ends the check once its files are current.
        if (replaceAllowed && module == filesModule.get()) filesModule->ProcessServerGlobalResponse(data, onSuccess, onFail);
        else module->ProcessServerGlobalResponse(data);
    }
    if (!replaceAllowed) DelegateUtils::SafeInvoke(onSuccess);
    if (info && GetBoolOrDefault(*info, "need_appinfo", false)) SendAppInfo();
    isLaunchProcessed = true;
}

void Manager::SendAppInfo() {
    Logger::LogMessage("Sending additional app info");
    // The outcome changes nothing in the Manager: success is only logged, and no failure callback
    // is passed.
    networkBehaviour->SendAdditionalAppInfo(
        Json::object(), [](const Json&) { Logger::LogMessage("Additional App Info sended"); }, nullptr);
}

void Manager::SignUpPrivacyPolicy(const std::optional<std::string>& playerId,
                                  const std::optional<std::string>& countryCode, Block<GDPRStatus> onSuccess,
                                  FailBlock onFail) {
    if (gdprModule) gdprModule->ProcessPrivacyPolicySignUp(playerId, countryCode, std::move(onSuccess), std::move(onFail));
}

// Keeps the largest single purchase, not a total: 5 followed by 3 stays 5, and a following 10
// makes it 10.
void Manager::AddPurchase(double sum) { maxPurchasedPrice = std::max(maxPurchasedPrice, sum); }

// The last matching row wins, so the order of "purchasers" in the defaults file matters. With rows
// of sum 0, days 0 and then sum 10, days 3, a top price of 12 after 5 full days gives the second
// row's type, but after 1 day the first row's. With no match the result is NEWBIE, and without a
// chronometer the days count as 0.
PurchaserType Manager::GetPurchaserType() const {
    int64_t totalTime = 0;
    if (auto* chronometer = FeatureStorageUtils::Get<ChronometerFeature>()) totalTime = chronometer->TotalTime();
    const int days = DateUtils::SecondsToFullDays(totalTime);
    PurchaserType result = PurchaserType::NEWBIE;
    for (const auto& row : purchasers) {
        if (maxPurchasedPrice >= row.minPurchaseSum && days >= row.minDays) result = row.type;
    }
    return result;
}

Json Manager::ToJson() const { return Json{{kMaxPurchasedPrice, maxPurchasedPrice}}; }

void Manager::FromJson(const Json& json) {
    // Null keeps the current price, while other JSON without the field sets it to 0.
    if (json.is_null()) return;
    maxPurchasedPrice = GetDoubleOrDefault(json, kMaxPurchasedPrice, 0.0);
}

void Manager::SetBonusDataCallback(Block<const Json&> callback) {
    bonusDataCallback = std::move(callback);
    CheckPendingBonusData();
}

void Manager::CheckPendingBonusData() {
    // Without a callback no query is made, so a pending bonus stays in the codes state until
    // someone can receive it.
    if (!bonusDataCallback || !codesModule) return;
    codesModule->CheckPendingQuery(engine::Guarded(lifetime_,
                                                   [this] {
                                                       auto& codes = codesModule->State();
                                                       auto pending = codes.PendingBonusData();
                                                       if (!pending) return;
                                                       // Cleared first: the reward goes out once.
                                                       codes.SetPendingBonusData(std::nullopt);
                                                       DelegateUtils::SafeInvoke(bonusDataCallback, *pending);
                                                   }),
                                   nullptr);
}

// Before the state is loaded there is nothing to save, and an empty result says so.
std::optional<Saving::Save> Manager::ToSave() {
    if (!state) return std::nullopt;
    return Saving::Save(kStateName, state->EncodeData().dump(-1, ' ', false, Json::error_handler_t::replace));
}

void Manager::OnPauseApplication() {
    Logger::LogMessage("Pause Application");
    // The modules hear the pause before the save, so what they change in the state on pause is
    // still written.
    if (state)
        for (auto* module : state->GetModules())
            if (module != nullptr) module->OnPauseApplication();
    if (saveManager) saveManager->SaveState();
}

void Manager::OnResumeApplication() {
    Logger::LogMessage("Resume Application");
    if (!state) return;
    for (auto* module : state->GetModules())
        if (module != nullptr) module->OnResumeApplication();
    const auto* configuration = state->Configuration();
    // The check is repeated only after an earlier one has ended, so a resume during start-up does
    // not send a second one. It runs without callbacks, as no caller is waiting.
    if (isLaunchProcessed && configuration != nullptr && configuration->versionCheckOnResume) VersionCheck(nullptr, nullptr);
    CheckPendingBonusData();
}

}  // namespace Korvel::OVRA::General
