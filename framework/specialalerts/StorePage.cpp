/*
 * Opens the app's store page through the native layer; a failure is only logged as a warning and
 * not returned to the caller.
 */
#include "framework/specialalerts/StorePage.h"

#include "foundation/core/Logger.h"
#include "foundation/intents/NativeUtils.h"

namespace SpecialAlerts {
void OpenApplicationStore(const std::string& appId) {
    const auto outcome = NativeUtils::OpenApplicationStore(appId);
    if (!outcome.Ok()) GameCore::Logger::Warning("Alerts Feature", "Store page not opened: " + outcome.message);
}
}  // namespace SpecialAlerts
