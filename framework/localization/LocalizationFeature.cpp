/*
 * Passes lookups on to a localiser that is chosen at construction, either from the configuration
 * or by the caller. Initialisation only reports success, so lookups do not depend on it.
 */
#include "framework/localization/LocalizationFeature.h"

#include <utility>

#include "foundation/core/Logger.h"
#include "framework/localization/I2Localizator.h"

LocalizationFeature::LocalizationFeature(const LocalizationFeatureConfig* config) : Feature(kPriority, kName) {
    // With a null configuration localizator_ stays null, and lookups return their keys.
    if (config != nullptr) localizator_ = MakeLocalizator(config->localizator);
}

LocalizationFeature::LocalizationFeature(std::shared_ptr<Localizator> localizator)
    : Feature(kPriority, kName), localizator_(std::move(localizator)) {}

void LocalizationFeature::InitProcess(const FeaturesInitData&, FeatureSuccess onSuccess, FeatureFail) {
    Initialized();
    DelegateUtils::SafeInvoke(onSuccess);
}

std::string LocalizationFeature::Get(const std::string& key, Modificator modificator,
                                     const LanguageName& language) const {
    return localizator_ ? localizator_->Get(key, modificator, language) : key;
}

// Without a localiser the count is dropped and the bare key comes back.
std::string LocalizationFeature::Get(const std::string& key, int64_t count0, Modificator modificator,
                                     const LanguageName& language) const {
    return localizator_ ? localizator_->Get(key, count0, modificator, language) : key;
}

std::shared_ptr<Localizator> LocalizationFeature::MakeLocalizator(const nlohmann::ordered_json& json) {
    if (!json.is_object()) return nullptr;
    // A missing or non-string "type" selects I2Localizator, so {"type": 3} and {} behave alike.
    // Only a different string, such as "Other", gives null and a warning.
    const std::string type = json.contains("type") && json["type"].is_string() ? json["type"].get<std::string>()
                                                                               : std::string("I2Localizator");
    if (type != "I2Localizator") {
        GameCore::Logger::Warning(kName, "Unknown localizator \"" + type + "\"; keys are shown as they are");
        return nullptr;
    }
    return std::make_shared<I2Localizator>(I2LocalizatorSettings::FromJson(json));
}
