/*
 * Builds the SDK's modules and connects those that save to their stored records. For files and
 * purchases, the record is looked up by key, parsed and passed to the constructor, and then the
 * new module is registered for later saves. The codes and GDPR modules take no record and are not
 * registered.
 */
#include "backend/ovra/ModulesFactory.h"

#include "backend/ovra/OutsideJson.h"
#include "backend/ovra/Saving.h"

namespace Korvel::OVRA::Saving {

std::unique_ptr<Modules::Files::FilesModule> ModulesFactory::CreateFileModule(
    Networking::INetworkBehaviour* networkBehaviour, const General::IState* state) const {
    auto data = SavedData(Modules::Files::FilesModule::kSaveKey);
    // The pointer leads into the local optional, so it is valid only until this method returns;
    // null means there is no saved record.
    auto module = std::make_unique<Modules::Files::FilesModule>(networkBehaviour, state, data ? &*data : nullptr);
    Register(module.get());
    return module;
}

std::unique_ptr<Modules::Purchasing::PurchasesModule> ModulesFactory::CreatePurchasesModule(
    Networking::INetworkBehaviour* networkBehaviour) const {
    auto data = SavedData(Modules::Purchasing::PurchasesModule::kSaveKey);
    std::unique_ptr<Modules::Purchasing::PurchasesModule> module =
        std::make_unique<Modules::Purchasing::AndroidPurchasesModule>(networkBehaviour, data ? &*data : nullptr);
    Register(module.get());
    return module;
}

std::unique_ptr<Modules::Codes::CodesModule> ModulesFactory::CreateCodesModule(
    Networking::INetworkBehaviour* networkBehaviour, Native::INativeAdapter* adapter) const {
    return std::make_unique<Modules::Codes::CodesModule>(networkBehaviour, adapter);
}

std::unique_ptr<Modules::GDPR::GDPRModule> ModulesFactory::CreateGDPRModule(
    Networking::INetworkBehaviour* networkBehaviour) const {
    return std::make_unique<Modules::GDPR::GDPRModule>(networkBehaviour);
}

std::optional<nlohmann::ordered_json> ModulesFactory::SavedData(const std::string& key) const {
    if (forceCreate || saveManager == nullptr) return std::nullopt;
    auto save = saveManager->GetSave(key);
    if (!save) return std::nullopt;
    auto data = ParseOutsideJson(save->Data());
    // Text that fails to parse counts as no record, while a JSON null parses and is passed on as
    // data.
    if (data.is_discarded()) return std::nullopt;
    return data;
}

void ModulesFactory::Register(ISavable* savable) const {
    // Hands over a bare pointer; the unique_ptr returned to the caller keeps ownership.
    if (saveManager != nullptr && savable != nullptr) saveManager->AddSavable(savable);
}

}  // namespace Korvel::OVRA::Saving
