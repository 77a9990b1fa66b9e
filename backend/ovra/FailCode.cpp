/*
 * Gives the printable name of a failure code held as a plain number, with an empty result for
 * numbers that are not enumerators.
 */
#include "backend/ovra/FailCode.h"

namespace Korvel::OVRA::Utils {

std::optional<std::string_view> FailCodeName(int64_t code) {
    // The enum's underlying type is int64_t, so the cast is well defined for any number, and one
    // that matches no case simply leaves the switch.
    switch (static_cast<FailCode>(code)) {
        case FailCode::Common: return "Common";
        case FailCode::NotInitializedProperly: return "NotInitializedProperly";
        case FailCode::ApiKeyNotProvided: return "ApiKeyNotProvided";
        case FailCode::ConfigurationNotProvided: return "ConfigurationNotProvided";
        case FailCode::NetworkRequest: return "NetworkRequest";
        case FailCode::PurchasesModuleNotInitialized: return "PurchasesModuleNotInitialized";
        case FailCode::PurchaseRestorationInProcess: return "PurchaseRestorationInProcess";
        case FailCode::PurchaseRestorationFailed: return "PurchaseRestorationFailed";
        case FailCode::FailedPurchase: return "FailedPurchase";
        case FailCode::NoMatchingShopItem: return "NoMatchingShopItem";
        case FailCode::ProcessingArchive: return "ProcessingArchive";
        case FailCode::Unzipping: return "Unzipping";
        case FailCode::EmptyPendingQuery: return "EmptyPendingQuery";
        case FailCode::IncorrectPendingCode: return "IncorrectPendingCode";
        case FailCode::PurchasePriceUpdateFailed: return "PurchasePriceUpdateFailed";
    }
    // Reached for 0, for 14, which the enum skips, and for values such as an HTTP status of 404.
    return std::nullopt;
}

}  // namespace Korvel::OVRA::Utils
