#pragma once

#include <string>

namespace SpecialAlerts {
// The store page of the app (kept apart: the intents header and the core-defaults header both
// declare a rate-data type).
void OpenApplicationStore(const std::string& appId);
}  // namespace SpecialAlerts
