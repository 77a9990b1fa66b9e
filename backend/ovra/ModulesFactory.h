#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/ovra/Codes.h"
#include "backend/ovra/Files.h"
#include "backend/ovra/Purchases.h"
#include "backend/ovra/GDPR.h"

namespace Korvel::OVRA::Saving {

class SaveManager;
class ISavable;

// Makes the SDK's modules where their saved records meet them. Modules that save register
// with the SaveManager in the order they are made.
class ModulesFactory {
public:
    // The initial capacity of the Manager's module list.
    static constexpr int modulesCount = 2;

    // forceCreate: the modules start from their defaults and read no saved records.
    ModulesFactory(SaveManager* saveManager, bool forceCreate) : saveManager(saveManager), forceCreate(forceCreate) {}

    bool ForceCreate() const { return forceCreate; }

    // Registered as savables ("files_state", then "purchases_state").
    std::unique_ptr<Modules::Files::FilesModule> CreateFileModule(Networking::INetworkBehaviour* networkBehaviour,
                                                                  const General::IState* state) const;
    std::unique_ptr<Modules::Purchasing::PurchasesModule> CreatePurchasesModule(
        Networking::INetworkBehaviour* networkBehaviour) const;
    std::unique_ptr<Modules::Codes::CodesModule> CreateCodesModule(Networking::INetworkBehaviour* networkBehaviour,
                                                                   Native::INativeAdapter* adapter) const;
    std::unique_ptr<Modules::GDPR::GDPRModule> CreateGDPRModule(Networking::INetworkBehaviour* networkBehaviour) const;

    // For the modules with saved state: the parsed record of that key; none when forced,
    // missing or not JSON.
    std::optional<nlohmann::ordered_json> SavedData(const std::string& key) const;
    // Registers a module that saves (also in forced creation).
    void Register(ISavable* savable) const;

private:
    SaveManager* saveManager;
    bool forceCreate;
};

}  // namespace Korvel::OVRA::Saving
