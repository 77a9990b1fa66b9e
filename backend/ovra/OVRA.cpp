/*
 * Gives the game static entry points to the backend SDK and passes each call to the current
 * Manager or one of its modules. Start checks the configuration, has a Manager created, and in the
 * creation callback starts it and runs the version check. Most other calls first ask Started() for
 * the Manager and fall back to a neutral value, a failure callback or no action when there is
 * none. No Manager pointer is kept between calls, because a later start can replace it. The
 * adapter at the end offers the same functions through the framework's interface.
 */
#include "backend/ovra/OVRA.h"

#include <utility>

#include "backend/ovra/Common.h"
#include "backend/ovra/Manager.h"
#include "backend/ovra/Runtime.h"

namespace Korvel::OVRA {

namespace {
using Utils::FailCode;

// The current Manager, or null (never makes one).
General::Manager* Current() {
    if (!Runtime::Exists()) return nullptr;
    // The pointer is borrowed, so callers use it within one call and look it up again in later
    // callbacks.
    return Runtime::Current().Manager().get();
}

// The current Manager once started, else null.
General::Manager* Started() {
    auto* manager = Current();
    if (manager == nullptr || manager->State() == nullptr) return nullptr;
    const auto* configuration = manager->State()->Configuration();
    // The state can exist before its configuration does, so both are tested. The methods below
    // rely on this and use State() and Configuration() without null checks of their own.
    return configuration != nullptr && configuration->apiKey ? manager : nullptr;
}
}  // namespace

bool OVRA::IsStarted() { return Started() != nullptr; }

float OVRA::StoreTax() {
    auto* manager = Started();
    return manager ? manager->StoreTax() : 0.0f;
}

bool OVRA::NoInternetConection() {
    auto* manager = Started();
    // Both parts must hold: without a connection, but with workWithoutInternet off, the answer is
    // still false.
    return manager && manager->State()->NoInternetConection() &&
           manager->State()->Configuration()->workWithoutInternet;
}

bool OVRA::EncryptionFiles() {
    auto* manager = Started();
    return manager && manager->State()->Configuration()->encryptionFiles;
}

void OVRA::Start(const Configuration* configuration, Block<> onSuccess, FailBlock onFail) {
    if (configuration == nullptr) {
        Utils::Common::SafeInvoke(onFail, FailCode::ConfigurationNotProvided, "There is no configuration provided at.");
        return;
    }
    // Set before the key check, so the logging choice stays in force even when the start then
    // fails for lack of a key. It has to follow the null check, since it reads the configuration.
    Logger::SetVerbose(configuration->verboseLogging);
    if (!configuration->apiKey) {
        Utils::Common::SafeInvoke(onFail, FailCode::ApiKeyNotProvided, "There is no apiKey provided at.");
        return;
    }
    // The SDK keeps its own copy: the settings asset may go before it.
    auto settings = std::make_shared<const Configuration>(*configuration);
    // The callback owns the settings and both outcome callbacks, so it does not depend on Start's
    // arguments still existing when the Manager is ready.
    General::Manager::CreateManager([settings, onSuccess = std::move(onSuccess),
                                     onFail = std::move(onFail)](std::shared_ptr<General::Manager> manager) {
        if (manager->IsRetired()) {
            // A later start replaced this one before its state file had been read.
            Utils::Common::SafeInvoke(onFail, FailCode::Common, "A newer start of the SDK replaced this one.");
            return;
        }
        // The settings must be in place before the version check: until the configuration is set,
        // Started() gives null and the facade acts as not started.
        manager->Start(settings);
        manager->VersionCheck(onSuccess, onFail);
    });
}

std::string OVRA::CurrentLocale() {
    // Uses Current() rather than Started(), so the locale can be read as soon as the state exists,
    // even before the configuration is set.
    auto* manager = Current();
    return manager && manager->State() ? manager->State()->CurrentLocale() : std::string();
}

void OVRA::FromJson(const nlohmann::ordered_json& json) {
    if (auto* manager = Started()) manager->FromJson(json);
}

nlohmann::ordered_json OVRA::ToJson() {
    auto* manager = Started();
    return manager ? manager->ToJson() : nlohmann::ordered_json();
}

General::PurchaserType OVRA::GetPurchaserType() {
    auto* manager = Started();
    // Before start, every player counts as NEWBIE.
    return manager ? manager->GetPurchaserType() : General::PurchaserType::NEWBIE;
}

std::optional<std::string> OVRA::GetFile(const std::string& fileName) {
    auto* manager = Started();
    if (manager == nullptr || manager->FilesModule() == nullptr) return std::nullopt;
    return manager->FilesModule()->GetFile(fileName);
}

std::optional<std::string> OVRA::GetDecodeFile(const std::string& path) {
    // Decoding is static and needs no Manager; this test alone ties it to a started SDK.
    // DecodeFile below follows the same rule.
    if (Started() == nullptr) return std::nullopt;
    return Modules::Files::FilesModule::DecodeFileByPath(path);
}

std::optional<std::string> OVRA::DecodeFile(const std::string& text) {
    if (Started() == nullptr) return std::nullopt;
    return Modules::Files::FilesModule::DecodeFile(text);
}

namespace {
// Shared entry check for the store calls. It reports the failure itself, so a caller that gets
// null just returns. The callback is taken by reference and not used up, which lets the caller
// move it into the module afterwards.
Modules::Purchasing::PurchasesModule* Purchases(const FailBlock& onFail) {
    auto* manager = Started();
    auto* module = manager ? manager->PurchasesModule() : nullptr;
    if (module == nullptr) Utils::Common::SafeInvoke(onFail, FailCode::NotInitializedProperly, Utils::kNotStartedMessage);
    return module;
}
}  // namespace

void OVRA::InitializePurchases(Items items, Block<> onSuccess, FailBlock onFail) {
    if (auto* module = Purchases(onFail)) module->Initialize(std::move(items), std::move(onSuccess), std::move(onFail));
}

void OVRA::SetGlobalValidationObserver(Utils::PurchasesGlobalBlock onSuccess, Utils::PurchasesGlobalBlock onCancel,
                                       Utils::PurchasesGlobalBlock onFail) {
    // This call has no failure callback to offer, so before start the observers are dropped
    // without a report.
    if (auto* module = Purchases(nullptr))
        module->SetGlobalValidationObserver(std::move(onSuccess), std::move(onCancel), std::move(onFail));
}

void OVRA::GetPurchaseItemsPrices(Utils::PurchaseItemBlock onSuccess, FailBlock onFail) {
    if (auto* module = Purchases(onFail)) module->GetProductsInfo(std::move(onSuccess), std::move(onFail));
}

void OVRA::BuyProduct(ItemPtr item, Utils::PurchaseAnswerBlock onSuccess, Block<> onCancel, FailBlock onFail) {
    auto* module = Purchases(onFail);
    if (module == nullptr) return;
    // Read before the item is moved away below; a null item counts as 0.0 dollars.
    const double dollars = item ? item->dollarEquivalent : 0.0;
    module->PurchaseItem(
        std::move(item),
        [dollars, onSuccess = std::move(onSuccess)](std::shared_ptr<const Modules::Purchasing::PurchaseAnswer> answer) {
            // The purchase may finish long after this call, so the Manager is looked up again
            // instead of captured, which could leave a dangling pointer. An item worth 4.99 adds
            // 4.99 before the caller's callback runs. If no Manager is started by then, nothing is
            // added, but the callback still runs.
            if (auto* manager = Started()) manager->AddPurchase(dollars);
            if (onSuccess) onSuccess(std::move(answer));
        },
        std::move(onCancel), std::move(onFail));
}

void OVRA::ProcessPendingProducts(Utils::PurchasesGlobalBlock onPending, FailBlock onFail) {
    // Here onFail reports only a missing module or a start that has not happened; the module
    // itself receives just onPending.
    if (auto* module = Purchases(onFail)) module->ProcessPendingProducts(std::move(onPending));
}

void OVRA::RestorePurchases(Block<> onSuccess, FailBlock onFail) {
    if (auto* module = Purchases(onFail)) module->RestorePurchases(std::move(onSuccess), std::move(onFail));
}

void OVRA::ValidatePurchase(ItemPtr item, FailBlock onFail) {
    auto* manager = Started();
    if (auto* module = manager ? manager->PurchasesModule() : nullptr) module->ValidatePurchase(std::move(item), std::move(onFail));
}

void OVRA::SubscribeForBonusData(Block<const nlohmann::ordered_json&> dataCallback) {
    if (auto* manager = Started()) manager->SetBonusDataCallback(std::move(dataCallback));
}

void OVRA::SignUpPrivacyPolicy(const std::optional<std::string>& playerId,
                               const std::optional<std::string>& countryCode, Block<GDPRStatus> onSuccess,
                               FailBlock onFail) {
    if (auto* manager = Started())
        manager->SignUpPrivacyPolicy(playerId, countryCode, std::move(onSuccess), std::move(onFail));
}

bool OVRA::NeedForceUpdate() {
    auto* manager = Started();
    return manager && manager->State()->NeedForceUpdate();
}

bool OVRA::RatingEnabled() {
    auto* manager = Started();
    return manager && manager->State()->RatingEnabled();
}

int64_t OVRA::DayXTimestamp() {
    auto* manager = Started();
    // Before start the result is 0, so a caller that must tell the two cases apart has to ask
    // IsStarted() as well.
    return manager ? manager->State()->DayXTimestamp() : 0;
}

void OVRAAdapter::Start(const OVRAConfiguration* configuration, Block<> onSuccess, FailBlock onFail) {
    OVRA::Start(configuration, std::move(onSuccess), std::move(onFail));
}

void OVRAAdapter::SubscribeForBonusData(Block<const nlohmann::ordered_json&> onBonus) {
    OVRA::SubscribeForBonusData(std::move(onBonus));
}

void OVRAAdapter::SignUpPrivacyPolicy(const std::string& playerId, const std::string& countryCode,
                                      Block<GDPRStatus> onSuccess, FailBlock onFail) {
    // Tested here because the facade's own method returns silently before start, which would leave
    // the caller waiting.
    if (!OVRA::IsStarted()) {
        DelegateUtils::SafeInvoke(onFail, -1, "The backend SDK is not started.");
        return;
    }
    // Both texts become optionals that hold a value, so an empty string is passed on as empty text
    // and not as none.
    OVRA::SignUpPrivacyPolicy(playerId, countryCode, std::move(onSuccess), std::move(onFail));
}

}  // namespace Korvel::OVRA
