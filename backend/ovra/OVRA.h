#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "backend/ovra/Configuration.h"
#include "backend/ovra/Logger.h"
#include "backend/ovra/Purchases.h"
#include "backend/ovra/State.h"
#include "foundation/core/Delegates.h"
#include "framework/core/BackendServices.h"

namespace Korvel::OVRA {

// The static facade of the backend SDK. "Started": the state exists and holds a configuration
// with an API key (from the start's step that sets the configuration until the engine goes).
class OVRA {
public:
    using Logger = ::Korvel::OVRA::Logger;

    static bool IsStarted();
    static float StoreTax();
    // The state's no-connection flag while the configuration allows working without one.
    static bool NoInternetConection();
    static bool EncryptionFiles();

    // No configuration: onFail(3); no API key: onFail(2); otherwise a new Manager reads its state
    // file, starts and runs the first version check, whose outcome is the start's.
    static void Start(const Configuration* configuration, Block<> onSuccess, FailBlock onFail);

    static std::string CurrentLocale();
    static void FromJson(const nlohmann::ordered_json& json);
    // Null before start.
    static nlohmann::ordered_json ToJson();
    static General::PurchaserType GetPurchaserType();

    // The downloaded configuration file of that name in the active version (decoded when it is
    // kept encoded); none before start, without such a file, or while the backend asks for the
    // local files.
    static std::optional<std::string> GetFile(const std::string& fileName);
    static std::optional<std::string> GetDecodeFile(const std::string& path);
    static std::optional<std::string> DecodeFile(const std::string& text);

    // Store purchases; before start those with a failure callback fail with 1.
    using Items = Modules::Purchasing::Items;
    using ItemPtr = std::shared_ptr<Modules::Purchasing::PurchaseOVRAItem>;
    static void InitializePurchases(Items items, Block<> onSuccess, FailBlock onFail);
    static void SetGlobalValidationObserver(Utils::PurchasesGlobalBlock onSuccess, Utils::PurchasesGlobalBlock onCancel,
                                            Utils::PurchasesGlobalBlock onFail);
    static void GetPurchaseItemsPrices(Utils::PurchaseItemBlock onSuccess, FailBlock onFail);
    // On success the purchase's dollar value is recorded first.
    static void BuyProduct(ItemPtr item, Utils::PurchaseAnswerBlock onSuccess, Block<> onCancel, FailBlock onFail);
    static void ProcessPendingProducts(Utils::PurchasesGlobalBlock onPending, FailBlock onFail);
    static void RestorePurchases(Block<> onSuccess, FailBlock onFail);
    static void ValidatePurchase(ItemPtr item, FailBlock onFail);

    // Ignored before start.
    static void SubscribeForBonusData(Block<const nlohmann::ordered_json&> dataCallback);
    // Before start nothing happens and neither callback runs.
    static void SignUpPrivacyPolicy(const std::optional<std::string>& playerId,
                                    const std::optional<std::string>& countryCode, Block<GDPRStatus> onSuccess,
                                    FailBlock onFail);
    static bool NeedForceUpdate();
    static bool RatingEnabled();
    static int64_t DayXTimestamp();
};

// The framework's view of the SDK. Keeps the framework's rule that a privacy sign-up before
// start fails with -1, so the consent check never waits for nothing.
class OVRAAdapter : public IOVRA {
public:
    void Start(const OVRAConfiguration* configuration, Block<> onSuccess, FailBlock onFail) override;
    bool IsStarted() const override { return OVRA::IsStarted(); }
    bool NoInternetConection() const override { return OVRA::NoInternetConection(); }
    bool NeedForceUpdate() const override { return OVRA::NeedForceUpdate(); }
    bool RatingEnabled() const override { return OVRA::RatingEnabled(); }
    int64_t DayXTimestamp() const override { return OVRA::DayXTimestamp(); }
    std::string CurrentLocale() const override { return OVRA::CurrentLocale(); }
    void SubscribeForBonusData(Block<const nlohmann::ordered_json&> onBonus) override;
    void SignUpPrivacyPolicy(const std::string& playerId, const std::string& countryCode, Block<GDPRStatus> onSuccess,
                             FailBlock onFail) override;
    nlohmann::ordered_json ToJson() override { return OVRA::ToJson(); }
    void FromJson(const nlohmann::ordered_json& json) override { OVRA::FromJson(json); }
    std::optional<std::string> GetFile(const std::string& fileName) override { return OVRA::GetFile(fileName); }
    bool EncryptionFiles() const override { return OVRA::EncryptionFiles(); }
    std::optional<std::string> DecodeFile(const std::string& fileText) override { return OVRA::DecodeFile(fileText); }
};

}  // namespace Korvel::OVRA
