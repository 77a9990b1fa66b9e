#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Korvel::OVRA::Utils {

// Failures the SDK finds on the device. Server refusals and transport errors reach the same
// callbacks with the server's "error_code" or the HTTP status instead.
enum class FailCode : int64_t {
    Common = -1,
    NotInitializedProperly = 1,
    ApiKeyNotProvided = 2,
    ConfigurationNotProvided = 3,
    NetworkRequest = 4,
    PurchasesModuleNotInitialized = 5,
    PurchaseRestorationInProcess = 6,
    PurchaseRestorationFailed = 7,
    FailedPurchase = 8,
    NoMatchingShopItem = 9,
    ProcessingArchive = 10,
    Unzipping = 11,
    EmptyPendingQuery = 12,
    IncorrectPendingCode = 13,
    PurchasePriceUpdateFailed = 15,
};

// The enumerator's name for one of the values above, else nothing.
std::optional<std::string_view> FailCodeName(int64_t code);

inline constexpr const char* kNotStartedMessage = "OVRA is not started yet. Call Start() before any other OVRA calls.";

}  // namespace Korvel::OVRA::Utils
