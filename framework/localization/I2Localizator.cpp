/*
 * Turns localisation keys into text by setting a term on a localise component and reading back
 * what it produced. The Get overloads convert their values to text and meet in Resolve, which
 * prepares the component, switches language for the one call if asked, and falls back to the key.
 * With an engine running, the component sits on a hidden object beside a transparent text;
 * otherwise a detached one does the work. The tables and the current language belong to the shared
 * localisation manager, so changes made here reach its other users too.
 */
#include "framework/localization/I2Localizator.h"

#include <algorithm>
#include <vector>

#include "foundation/core/Logger.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Paths.h"

namespace {
constexpr const char* kTag = "I2Localizator";

// Tells a term that exists but has an empty text from a term that is in no source; only the second
// kind falls back to its key.
bool AnyTerm(const std::string& key) {
    for (const auto& source : l10n::LocalizationManager::Instance().Sources())
        if (source->HasTerm(key)) return true;
    return false;
}
}  // namespace

void LocalizeComponent::SetTerm(const std::string& term) {
    // The earlier text is dropped first, so a term that yields none ends as empty text and not as
    // the text of the previous term.
    localize_->SetText(std::nullopt);
    localize_->SetTerm(term);
    // A detached component has no game object and so no text component beside it; its text stays
    // in localize_, where MainTargetText reads it.
    if (GetGameObject() == nullptr) return;
    if (auto* text = GetComponent<ui::Text>()) text->SetText(localize_->Text().value_or(std::string()));
}

std::string LocalizeComponent::MainTargetText() const {
    if (GetGameObject() != nullptr)
        if (auto* text = GetComponent<ui::Text>()) return text->GetText();
    return localize_->Text().value_or(std::string());
}

I2LocalizatorSettings I2LocalizatorSettings::FromJson(const nlohmann::ordered_json& json) {
    I2LocalizatorSettings s;
    if (!json.is_object()) return s;
    // A missing or non-string entry leaves the default in place: {"name": 5} still gives
    // "I2Localizator". The contains test has to come first, because operator[] on a const JSON
    // object requires the key to exist.
    auto text = [&json](const char* key, std::string& out) {
        if (json.contains(key) && json[key].is_string()) out = json[key].get<std::string>();
    };
    text("name", s.name);
    text("localizationFileName", s.localizationFileName);
    text("tablesFolder", s.tablesFolder);
    text("language", s.language);
    return s;
}

I2Localizator::I2Localizator(I2LocalizatorSettings settings) : settings_(std::move(settings)) {}

I2Localizator::~I2Localizator() = default;

// The two enums share the values 1 to 4, so ToTitle (4) is cast straight across. Anything outside
// that range, such as 0 or 7, becomes DontModify.
l10n::TermModification I2Localizator::CastModificatorToI2(Modificator modificator) {
    const auto value = static_cast<int32_t>(modificator);
    return value >= 1 && value <= 4 ? static_cast<l10n::TermModification>(value) : l10n::TermModification::DontModify;
}

int I2Localizator::LoadTablesFolder(const std::filesystem::path& folder) {
    auto& manager = l10n::LocalizationManager::Instance();
    // Sources that are already registered win; the folder is then not even read.
    if (!manager.Sources().empty()) return 0;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The error-code forms throughout: an unreadable folder or entry must not throw out of a lookup.
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // The extension is compared exactly, so a file ending in ".CSV" is passed over.
        if (it->is_regular_file(entryError) && it->path().extension() == ".csv") files.push_back(it->path());
    }
    // An error part-way through the listing also ends here: the files found so far are dropped and
    // no source is added.
    if (ec) {
        GameCore::Logger::Warning(kTag, "No localisation tables in \"" + folder.string() + "\"");
        return 0;
    }
    // Directory order is unspecified. Sorting fixes the import order, which matters when two
    // tables hold the same term.
    std::sort(files.begin(), files.end());
    auto source = std::make_shared<l10n::LanguageSource>();
    int imported = 0;
    for (const auto& file : files) {
        const std::string text = engine::ReadFile(file).value_or(std::string());
        if (auto error = source->ImportCSV("", text, l10n::ImportMode::Replace, ',')) {
            GameCore::Logger::Warning(kTag, "Table \"" + file.filename().string() + "\" skipped: " + *error);
            continue;
        }
        ++imported;
    }
    // The source is added even if no table could be imported. The result counts accepted tables
    // only: three files with one rejected give 2.
    manager.AddSource(std::move(source));
    return imported;
}

void I2Localizator::EnsureTables() {
    if (tablesChecked_) return;
    // Set before the work, so a failed load or an unknown language is reported once and not again
    // at every lookup.
    tablesChecked_ = true;
    auto& manager = l10n::LocalizationManager::Instance();
    if (manager.Sources().empty() && !settings_.tablesFolder.empty() && engine::Engine::HasCurrent())
        LoadTablesFolder(engine::Paths::AssetsDir() / settings_.tablesFolder);
    // The language is chosen after loading, since the manager can only accept a language that its
    // sources know.
    if (!settings_.language.empty() && !manager.SetCurrentLanguage(settings_.language))
        GameCore::Logger::Warning(kTag, "Unknown language \"" + settings_.language + "\"");
}

void I2Localizator::TryInitialize() {
    EnsureTables();
    if (go_ || !engine::Engine::HasCurrent()) {
        // Lookups without an engine still need a component. It is created once and kept for later
        // calls.
        if (!go_ && !detached_) detached_ = std::make_unique<LocalizeComponent>();
        return;
    }
    auto* go = engine::GameObject::Create("~~" + settings_.name);
    engine::DontDestroyOnLoad(go);
    auto* text = go->AddComponent<ui::Text>();
    // The text exists only to be read back, so it is made fully transparent.
    text->SetColor(engine::Color::Clear());
    go_ = go;
    text_ = text;
    localize_ = go->AddComponent<LocalizeComponent>();
}

bool I2Localizator::ImportTable(const std::string& csv) {
    EnsureTables();
    auto& manager = l10n::LocalizationManager::Instance();
    if (manager.Sources().empty()) {
        GameCore::Logger::Warning(kTag, "No language source to import \"" + settings_.localizationFileName + "\" into");
        return false;
    }
    // Only the first source is changed, and LocalizeAll runs only after a successful import, so
    // texts already shown pick up the new terms.
    if (auto error = manager.Sources().front()->ImportCSV("", csv, l10n::ImportMode::Replace, ',')) {
        GameCore::Logger::Warning(kTag, "\"" + settings_.localizationFileName + "\" not imported: " + *error);
        return false;
    }
    manager.LocalizeAll();
    return true;
}

// The pointers stand for the parameters "0", "1" and "2"; null leaves that one unset. They are
// only borrowed for the call.
std::string I2Localizator::Resolve(const std::string& key, const std::string* p0, const std::string* p1,
                                   const std::string* p2, Modificator modificator, const LanguageName& language) {
    TryInitialize();
    LocalizeComponent* localize = localize_ ? localize_.Get() : detached_.get();
    auto& manager = l10n::LocalizationManager::Instance();
    const std::string previous = manager.CurrentLanguage();
    if (language) manager.SetCurrentLanguage(*language);
    if (text_) text_->SetText(std::string());
    // Every call starts from no parameters, so no value of an earlier call shows up here.
    localize->Params().Clear();
    if (p0) localize->Params().SetParameterValue("0", *p0);
    if (p1) localize->Params().SetParameterValue("1", *p1);
    if (p2) localize->Params().SetParameterValue("2", *p2);
    // The case change and the parameters must be set before SetTerm, which localises at once. With
    // key "coins" and *p0 "5", parameter "0" already holds "5" when the text is built.
    localize->SetTermModification(CastModificatorToI2(modificator));
    localize->SetTerm(key);
    // The text is copied out before the previous language returns, so the result stays in the
    // requested one.
    std::string result = localize->MainTargetText();
    if (language && !previous.empty()) manager.SetCurrentLanguage(previous);
    // A key the tables lack shows as the key itself.
    if (result.empty() && !AnyTerm(key)) result = key;
    return result;
}

std::string I2Localizator::Get(const std::string& key, Modificator modificator, const LanguageName& language) {
    return Resolve(key, nullptr, nullptr, nullptr, modificator, language);
}

std::string I2Localizator::Get(const std::string& key, int64_t count0, Modificator modificator,
                               const LanguageName& language) {
    // The number becomes plain decimal digits without grouping: 1200000 is passed as "1200000".
    // The local string outlives the call that borrows its address.
    const std::string a = std::to_string(count0);
    return Resolve(key, &a, nullptr, nullptr, modificator, language);
}

std::string I2Localizator::Get(const std::string& key, int64_t count0, int64_t count1, Modificator modificator,
                               const LanguageName& language) {
    const std::string a = std::to_string(count0), b = std::to_string(count1);
    return Resolve(key, &a, &b, nullptr, modificator, language);
}

std::string I2Localizator::Get(const std::string& key, int64_t count0, int64_t count1, int64_t count2,
                               Modificator modificator, const LanguageName& language) {
    const std::string a = std::to_string(count0), b = std::to_string(count1), c = std::to_string(count2);
    return Resolve(key, &a, &b, &c, modificator, language);
}

std::string I2Localizator::Get(const std::string& key, const std::string& count0, Modificator modificator,
                               const LanguageName& language) {
    return Resolve(key, &count0, nullptr, nullptr, modificator, language);
}

std::string I2Localizator::Get(const std::string& key, const std::string& count0, const std::string& count1,
                               Modificator modificator, const LanguageName& language) {
    return Resolve(key, &count0, &count1, nullptr, modificator, language);
}

std::string I2Localizator::Get(const std::string& key, const std::string& count0, const std::string& count1,
                               const std::string& count2, Modificator modificator, const LanguageName& language) {
    return Resolve(key, &count0, &count1, &count2, modificator, language);
}
