#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "framework/core/Feature.h"
#include "framework/core/GCConfig.h"

// Case change applied to a looked-up text. Values are shared with the string-table package.
enum class Modificator : int32_t { DontModify = 0, ToUpper = 1, ToLower = 2, ToUpperFirst = 3, ToTitle = 4 };
using LocalizationMode = Modificator;

// The language argument: absent means the current language.
using LanguageName = std::optional<std::string>;

// Resolves localisation keys. Every overload returns the localised text; count0..count2 are the
// values of the term's parameters "0", "1" and "2".
class Localizator {
public:
    virtual ~Localizator() = default;
    virtual std::string Get(const std::string& key, Modificator modificator, const LanguageName& language) = 0;
    virtual std::string Get(const std::string& key, int64_t count0, Modificator modificator,
                            const LanguageName& language) = 0;
    virtual std::string Get(const std::string& key, int64_t count0, int64_t count1, Modificator modificator,
                            const LanguageName& language) = 0;
    virtual std::string Get(const std::string& key, int64_t count0, int64_t count1, int64_t count2,
                            Modificator modificator, const LanguageName& language) = 0;
    virtual std::string Get(const std::string& key, const std::string& count0, Modificator modificator,
                            const LanguageName& language) = 0;
    virtual std::string Get(const std::string& key, const std::string& count0, const std::string& count1,
                            Modificator modificator, const LanguageName& language) = 0;
    virtual std::string Get(const std::string& key, const std::string& count0, const std::string& count1,
                            const std::string& count2, Modificator modificator, const LanguageName& language) = 0;
};

// Thin front of the configured localiser; without one every lookup returns its key unchanged.
class LocalizationFeature : public Feature {
public:
    static constexpr int kPriority = 0;
    static constexpr const char* kName = "Localization Feature";

    // The localiser comes from the configuration's "localizator" object (absent: none).
    explicit LocalizationFeature(const LocalizationFeatureConfig* config);
    // Tests and hosts that build their own localiser.
    explicit LocalizationFeature(std::shared_ptr<Localizator> localizator);

    void InitProcess(const FeaturesInitData& initData, FeatureSuccess onSuccess, FeatureFail onFail) override;

    std::string Get(const std::string& key, Modificator modificator = Modificator::DontModify,
                    const LanguageName& language = std::nullopt) const;
    std::string Get(const std::string& key, int64_t count0, Modificator modificator = Modificator::DontModify,
                    const LanguageName& language = std::nullopt) const;

    Localizator* GetLocalizator() const { return localizator_.get(); }

    // Builds the localiser a configuration object names; null when absent or unknown.
    static std::shared_ptr<Localizator> MakeLocalizator(const nlohmann::ordered_json& json);

private:
    std::shared_ptr<Localizator> localizator_;
};
