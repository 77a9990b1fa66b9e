#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/l10n/TextCase.h"

namespace l10n {

struct Language {
    std::string name;  // "English"
    std::string code;  // "en", may be empty
};

enum class ImportMode {
    Replace,  // imported texts replace existing ones (empty cells too)
    Merge,    // imported texts only fill terms or languages that have no text yet
};

// Numbered (or named) parameters, filled into "{[name]}" placeholders. Values stay set until
// changed, like the parameters of a localised object.
class LocalizationParams {
public:
    void SetParameterValue(std::string_view name, std::string value) { values_[std::string(name)] = std::move(value); }
    const std::string* GetParameterValue(std::string_view name) const;
    void Clear() { values_.clear(); }

private:
    std::map<std::string, std::string, std::less<>> values_;
};

// One string table: languages (columns) and terms (rows).
//
// Text syntax: "{[0]}" is replaced by parameter "0" (unknown parameters stay as written; values
// are not scanned again). Plural forms: "[p:one]1 day[p:other]{[0]} days"; the form is picked by
// parameter "0" read as an integer, with the language's plural rule (see Localization.cpp);
// a "[p:zero]" form wins for 0. Text before the first marker is the "other" form.
class LanguageSource {
public:
    const std::vector<Language>& Languages() const { return languages_; }
    // Index by name or code (case-insensitive), -1 when unknown.
    int LanguageIndex(std::string_view nameOrCode) const;
    // Adds the language when new; returns its index.
    int AddLanguage(std::string_view name, std::string_view code = {});

    void SetTerm(std::string_view key, std::string_view language, std::string text);
    bool HasTerm(std::string_view key) const { return terms_.find(key) != terms_.end(); }
    std::vector<std::string> TermKeys() const;
    // The raw text; nullopt when the term or the language is unknown.
    std::optional<std::string> GetText(std::string_view key, int languageIndex) const;
    void RemoveTerm(std::string_view key);

    // Imports a CSV table: header "Key[,Type][,Desc],<language>..." where a language column is
    // "Name" or "Name [code]"; each further row is one term. A non-empty category prefixes the
    // keys as "category/key". On a parse error nothing is changed and the error is returned.
    std::optional<std::string> ImportCSV(std::string_view category, std::string_view csv, ImportMode mode,
                                         char separator = ',');

private:
    std::vector<Language> languages_;
    std::map<std::string, std::vector<std::string>, std::less<>> terms_;
};

class Localize;

// The package's state: its sources, the current language and the live localised objects.
class LocalizationManager {
public:
    static LocalizationManager& Instance();

    void AddSource(std::shared_ptr<LanguageSource> source);
    const std::vector<std::shared_ptr<LanguageSource>>& Sources() const { return sources_; }
    void ClearSources();

    // The current language's name; the first language of the first source until one is set.
    std::string CurrentLanguage() const;
    // Accepts a known name or code; an unknown language changes nothing and gives false.
    bool SetCurrentLanguage(std::string_view nameOrCode);

    // The term's text in the language (current when absent), plural form picked, parameters
    // filled, modification applied. Empty cells fall back to the first language that has text.
    // nullopt when no source has the term.
    std::optional<std::string> Translate(std::string_view term, const LocalizationParams* params = nullptr,
                                         TermModification modification = TermModification::DontModify,
                                         std::optional<std::string_view> language = std::nullopt) const;

    // Re-localises every live Localize object.
    void LocalizeAll();

private:
    friend class Localize;
    std::vector<std::shared_ptr<LanguageSource>> sources_;
    std::string current_;
    std::vector<Localize*> live_;
};

// A localised text target: a term, a modification and parameters; its text is recomputed when
// the term is set and when the manager re-localises everything. Missing terms leave the text
// unset.
class Localize {
public:
    explicit Localize(LocalizationManager& manager = LocalizationManager::Instance());
    ~Localize();
    Localize(const Localize&) = delete;
    Localize& operator=(const Localize&) = delete;

    LocalizationParams& Params() { return params_; }
    void SetTermModification(TermModification modification) { modification_ = modification; }
    TermModification GetTermModification() const { return modification_; }
    void SetTerm(std::string_view term);
    const std::string& Term() const { return term_; }

    const std::optional<std::string>& Text() const { return text_; }
    void SetText(std::optional<std::string> text) { text_ = std::move(text); }

    void OnLocalize();

private:
    LocalizationManager& manager_;
    LocalizationParams params_;
    TermModification modification_ = TermModification::DontModify;
    std::string term_;
    std::optional<std::string> text_;
};

// Plural category of n in a language ("one", "few", "many", "other").
std::string_view PluralCategory(std::string_view languageCode, int64_t n);

}  // namespace l10n
