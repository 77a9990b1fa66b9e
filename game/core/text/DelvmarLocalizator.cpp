/*
 * Forwards each lookup to the localisation feature, fetched afresh on every call, and keeps no
 * text or pointer of its own.
 */
#include "game/core/text/DelvmarLocalizator.h"

#include "framework/core/FeatureStorageUtils.h"

namespace Korvel::Delvmar {

std::string DelvmarLocalizator::GetLocalizationString(const std::string& key, Modificator modificator) {
    const auto* feature = FeatureStorageUtils::Get<LocalizationFeature>();
    return feature != nullptr ? feature->Get(key, modificator) : key;
}

}  // namespace Korvel::Delvmar
