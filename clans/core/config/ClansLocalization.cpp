#include "clans/core/config/ClansLocalization.h"

#include "framework/core/FeatureStorageUtils.h"

namespace Clans {

// Looked up on every call: the registry owns the feature, and a framework made again (tests, a
// restart) must not leave a kept pointer behind.
std::string ClansLocalization::Get(const std::string& text, Modificator modificator) {
    const auto* localization = FeatureStorageUtils::Get<LocalizationFeature>();
    return localization != nullptr ? localization->Get(text, modificator) : text;
}

std::string ClansLocalization::Get(const std::string& text, int64_t count, Modificator modificator) {
    const auto* localization = FeatureStorageUtils::Get<LocalizationFeature>();
    return localization != nullptr ? localization->Get(text, count, modificator) : text;
}

}  // namespace Clans
