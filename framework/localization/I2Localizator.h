#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/localization/LocalizationFeature.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/Graphics.h"

// The string-table package's localised-object component: owns the package's localise target
// and writes its text into the text component beside it.
class LocalizeComponent : public engine::Component {
public:
    LocalizeComponent() : localize_(std::make_unique<l10n::Localize>()) {}
    LocalizeComponent(const LocalizeComponent& other)
        : engine::Component(other), localize_(std::make_unique<l10n::Localize>()) {}

    l10n::LocalizationParams& Params() { return localize_->Params(); }
    void SetTermModification(l10n::TermModification m) { localize_->SetTermModification(m); }
    // Localises at once; a term the tables lack leaves the text as it was.
    void SetTerm(const std::string& term);
    // The main target's text.
    std::string MainTargetText() const;

private:
    std::unique_ptr<l10n::Localize> localize_;
};

struct I2LocalizatorSettings {
    std::string name = "I2Localizator";
    // Remote configuration file that may replace the table (ValidateLocalization).
    std::string localizationFileName = "localization.csv";
    // Folder under the built-in assets whose *.csv tables are loaded when the package has none.
    std::string tablesFolder = "localisation";
    // Language made current after loading; empty keeps the package's default (its first).
    std::string language;

    static I2LocalizatorSettings FromJson(const nlohmann::ordered_json& json);
};

// Resolves keys through the string-table package by driving a hidden text component.
class I2Localizator : public Localizator {
public:
    explicit I2Localizator(I2LocalizatorSettings settings = {});
    ~I2Localizator() override;

    std::string Get(const std::string& key, Modificator modificator, const LanguageName& language) override;
    std::string Get(const std::string& key, int64_t count0, Modificator modificator,
                    const LanguageName& language) override;
    std::string Get(const std::string& key, int64_t count0, int64_t count1, Modificator modificator,
                    const LanguageName& language) override;
    std::string Get(const std::string& key, int64_t count0, int64_t count1, int64_t count2, Modificator modificator,
                    const LanguageName& language) override;
    std::string Get(const std::string& key, const std::string& count0, Modificator modificator,
                    const LanguageName& language) override;
    std::string Get(const std::string& key, const std::string& count0, const std::string& count1,
                    Modificator modificator, const LanguageName& language) override;
    std::string Get(const std::string& key, const std::string& count0, const std::string& count1,
                    const std::string& count2, Modificator modificator, const LanguageName& language) override;

    // Creates the hidden object "~~<name>" (kept across scene loads) when it does not exist.
    void TryInitialize();
    static l10n::TermModification CastModificatorToI2(Modificator modificator);

    // Replaces terms of the package's first source with the CSV text of the remote file; false
    // (with a warning) when there is no source or the text does not parse.
    template <class Files>
    bool ValidateLocalization(Files& files) {
        return ImportTable(files.TextByName(settings_.localizationFileName));
    }
    bool ImportTable(const std::string& csv);

    // Loads every *.csv of the folder, in name order, into a new source when the package has
    // none yet. Returns the number of tables imported.
    static int LoadTablesFolder(const std::filesystem::path& folder);

    const I2LocalizatorSettings& Settings() const { return settings_; }
    engine::GameObject* HiddenObject() const { return go_.Get(); }

private:
    std::string Resolve(const std::string& key, const std::string* p0, const std::string* p1, const std::string* p2,
                        Modificator modificator, const LanguageName& language);
    void EnsureTables();

    I2LocalizatorSettings settings_;
    bool tablesChecked_ = false;
    engine::Ref<engine::GameObject> go_;
    engine::Ref<ui::Text> text_;
    engine::Ref<LocalizeComponent> localize_;
    // Used when no engine runs (pure lookups), in place of the hidden object.
    std::unique_ptr<LocalizeComponent> detached_;
};
