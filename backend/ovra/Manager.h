#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/ovra/Codes.h"
#include "backend/ovra/Files.h"
#include "backend/ovra/Purchases.h"
#include "backend/ovra/Configuration.h"
#include "backend/ovra/GDPR.h"
#include "backend/ovra/Networking.h"
#include "backend/ovra/Saving.h"
#include "backend/ovra/State.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"

namespace Korvel::OVRA::Saving {
class ModulesFactory;
}

namespace Korvel::OVRA::General {

class IApplicationManager {
public:
    virtual ~IApplicationManager() = default;
    virtual void OnPauseApplication() = 0;
    virtual void OnResumeApplication() = 0;
};

// Passes the app's pause (also at quit) and resume to the Manager of the hidden object.
class ApplicationBehaviour : public engine::Component {
public:
    void SetApplicationManager(std::weak_ptr<IApplicationManager> manager) { applicationManager = std::move(manager); }
    std::shared_ptr<IApplicationManager> ApplicationManager() const { return applicationManager.lock(); }

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    std::weak_ptr<IApplicationManager> applicationManager;
};

// The SDK's single core object: start-up, version check, pause and resume, purchaser class.
class Manager : public Saving::ISavable, public IApplicationManager, public std::enable_shared_from_this<Manager> {
public:
    static constexpr const char* kStateName = "state";
    static constexpr const char* kObjectName = "OVRA";
    static constexpr const char* kMaxPurchasedPrice = "max_purchased_price";

    Manager();
    ~Manager() override;

    // The current Manager; an empty one is made when there is none.
    static std::shared_ptr<Manager> Instance();
    // A new Manager becomes current at once (the earlier one is retired: its hidden object goes
    // and it hears no pause any more); onSuccess runs once its state file has been read and its
    // state and modules are made.
    static void CreateManager(Block<std::shared_ptr<Manager>> onSuccess);

    // Null until the state file has been read.
    General::State* State() const { return state.get(); }
    Modules::Files::FilesModule* FilesModule() const { return filesModule.get(); }
    Modules::Files::FilesState* FilesState() const { return filesModule ? &filesModule->State() : nullptr; }
    Modules::Purchasing::PurchasesModule* PurchasesModule() const { return purchasesModule.get(); }
    Modules::Codes::CodesModule* CodesModule() const { return codesModule.get(); }
    Modules::Codes::CodesState* CodesState() const { return codesModule ? &codesModule->State() : nullptr; }
    Modules::GDPR::GDPRModule* GDPRModule() const { return gdprModule.get(); }
    Saving::SaveManager* SaveManager() const { return saveManager.get(); }
    engine::GameObject* HiddenObject() const { return hiddenObject.Get(); }
    Networking::NetworkBehaviour* NetworkBehaviour() const { return networkComponent.Get(); }
    const std::vector<PurchaserData>& Purchasers() const { return purchasers; }
    float StoreTax() const { return storeTax; }
    bool IsLaunchProcessed() const { return isLaunchProcessed; }
    bool IsRetired() const { return retired; }

    // Setting it checks for a pending promo-code reward at once.
    void SetBonusDataCallback(Block<const nlohmann::ordered_json&> callback);

    // The configuration becomes the state's (the SDK counts as started from here); the defaults
    // file gives the purchaser classes and the store tax.
    void Start(std::shared_ptr<const OVRAConfiguration> configuration);
    void VersionCheck(Block<> onSuccess, FailBlock onFail);
    void SignUpPrivacyPolicy(const std::optional<std::string>& playerId, const std::optional<std::string>& countryCode,
                             Block<GDPRStatus> onSuccess, FailBlock onFail);
    void AddPurchase(double sum);
    PurchaserType GetPurchaserType() const;
    double MaxPurchasedPrice() const { return maxPurchasedPrice; }
    nlohmann::ordered_json ToJson() const;
    void FromJson(const nlohmann::ordered_json& json);
    void CheckPendingBonusData();

    std::optional<Saving::Save> ToSave() override;
    void OnPauseApplication() override;
    void OnResumeApplication() override;

private:
    void Create(Block<std::shared_ptr<Manager>> onSuccess);
    void Retire();
    void OnStateFileLoaded(const Block<std::shared_ptr<Manager>>& onSuccess);
    void LoadState();
    void LoadModules(const Saving::ModulesFactory& factory);
    void ReadDefaults(const OVRAConfiguration& configuration);
    void FirstLaunchStep(Block<> onSuccess, FailBlock onFail);
    void LaunchStep(Block<> onSuccess, FailBlock onFail);
    void OnVersionChecked(nlohmann::ordered_json data, const Block<>& onSuccess, const FailBlock& onFail);
    void SendAppInfo();

    bool isLaunchProcessed = false;
    bool retired = false;
    std::shared_ptr<General::State> state;
    engine::Ref<engine::GameObject> hiddenObject;
    engine::Ref<Networking::NetworkBehaviour> networkComponent;
    engine::Ref<ApplicationBehaviour> applicationBehaviour;
    std::unique_ptr<Networking::INetworkBehaviour> networkBehaviour;
    std::unique_ptr<Saving::SaveManager> saveManager;
    std::unique_ptr<Modules::Files::FilesModule> filesModule;
    std::unique_ptr<Modules::Purchasing::PurchasesModule> purchasesModule;
    std::unique_ptr<Modules::Codes::CodesModule> codesModule;
    std::unique_ptr<Modules::GDPR::GDPRModule> gdprModule;
    Block<const nlohmann::ordered_json&> bonusDataCallback;
    std::vector<PurchaserData> purchasers;
    double maxPurchasedPrice = 0;
    float storeTax = 0;
    // Requests and the state file answer later; a retired Manager's answers still find it.
    engine::Lifetime lifetime_;
};

}  // namespace Korvel::OVRA::General
