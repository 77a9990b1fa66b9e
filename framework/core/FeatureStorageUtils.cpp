/*
 * Logs warnings about absent features, remembering what was already reported.
 */
#include "framework/core/FeatureStorageUtils.h"

#include <set>
#include <utility>

#include "foundation/core/Logger.h"

void FeatureStorageUtils::WarnAbsentOnce(const std::string& callerTag, const std::string& featureName,
                                         const std::string& what) {
    static std::set<std::pair<std::string, std::string>> warned;
    // The text in `what` is not part of the key, so different wording for the same pair stays
    // silent.
    if (!warned.emplace(callerTag, featureName).second) return;
    GameCore::Logger::Warning(callerTag, featureName + " is absent; " + what);
}
