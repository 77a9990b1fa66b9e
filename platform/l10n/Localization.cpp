/*
 * Keeps texts per term and language, loads them from CSV, and builds the final string for a term
 * in the current language. ImportCSV and SetTerm fill a LanguageSource, where each term has a list
 * of texts indexed like languages_. LocalizationManager::Translate takes the first source that has
 * the term, picks a language, then a plural form, then fills in the parameters and applies the
 * modification. Localize objects register themselves with a manager, and LocalizeAll has them
 * translate again; changing the language does not do this by itself.
 */
#include "platform/l10n/Localization.h"

#include <algorithm>
#include <charconv>

#include "platform/l10n/Csv.h"

namespace l10n {
namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return ToLower(a) == ToLower(b);
}

std::string_view TrimBlanks(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// "Russian [ru]" -> {"Russian", "ru"}; "Russian" -> {"Russian", ""}.
Language ParseLanguageHeader(std::string_view header) {
    header = TrimBlanks(header);
    const auto open = header.rfind('[');
    // With "Russian [ru]", open is 8 and the size is 12, so the code is the 12 - 8 - 2 = 2
    // characters from 9 on. An empty header has no '[', so back() is not called on it.
    if (open != std::string_view::npos && header.back() == ']')
        return {std::string(TrimBlanks(header.substr(0, open))),
                std::string(TrimBlanks(header.substr(open + 1, header.size() - open - 2)))};
    return {std::string(header), {}};
}

std::optional<int64_t> ParseCount(const std::string* text) {
    if (text == nullptr) return std::nullopt;
    std::string_view t = TrimBlanks(*text);
    // from_chars does not accept a leading plus sign.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t n = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), n);
    // The whole text must be a number that fits int64_t: "1.5" or "5 items" gives no count instead
    // of 1 or 5.
    if (t.empty() || res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
    return n;
}

// Picks one plural form out of "[p:cat]" sections; texts without markers pass unchanged.
std::string SelectPlural(std::string_view text, std::string_view code, std::optional<int64_t> count) {
    constexpr std::string_view marker = "[p:";
    if (text.find(marker) == std::string_view::npos) return std::string(text);
    std::map<std::string, std::string, std::less<>> forms;
    size_t pos = text.find(marker);
    // Text before the first marker serves as "other" unless an explicit [p:other] later replaces
    // it.
    if (pos > 0) forms["other"] = std::string(text.substr(0, pos));
    while (pos != std::string_view::npos) {
        const size_t close = text.find(']', pos);
        if (close == std::string_view::npos) break;
        const std::string cat(text.substr(pos + marker.size(), close - pos - marker.size()));
        const size_t next = text.find(marker, close);
        forms[cat] = std::string(text.substr(close + 1, next == std::string_view::npos ? std::string_view::npos : next - close - 1));
        pos = next;
    }
    if (count) {
        // PluralCategory never returns "zero", so a zero form is looked up here, ahead of the
        // language's own category for 0.
        if (*count == 0 && forms.count("zero")) return forms["zero"];
        if (auto it = forms.find(PluralCategory(code, *count)); it != forms.end()) return it->second;
    }
    if (auto it = forms.find("other"); it != forms.end()) return it->second;
    return forms.empty() ? std::string(text) : forms.begin()->second;
}

// Single pass: values put in are never scanned again.
std::string FillParameters(std::string_view text, const LocalizationParams* params) {
    if (params == nullptr) return std::string(text);
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find("{[", i);
        if (open == std::string_view::npos) break;
        const size_t close = text.find("]}", open + 2);
        if (close == std::string_view::npos) break;
        out.append(text.substr(i, open - i));
        const std::string_view name = text.substr(open + 2, close - open - 2);
        // An unknown name leaves its placeholder in the text, brackets included.
        if (const std::string* value = params->GetParameterValue(name)) out += *value;
        else out.append(text.substr(open, close + 2 - open));
        i = close + 2;
    }
    out.append(text.substr(i));
    return out;
}

}  // namespace

std::string_view PluralCategory(std::string_view languageCode, int64_t n) {
    std::string code = ToLower(languageCode.substr(0, languageCode.find_first_of("-_")));
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive value
    // does not fit int64_t.
    const uint64_t a = n < 0 ? 0ULL - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const uint64_t m10 = a % 10;
    const uint64_t m100 = a % 100;
    if (code == "ru" || code == "uk" || code == "be") {
        // 21 gives one and 22 few, while 11, 111 and 12 to 14 give many.
        if (m10 == 1 && m100 != 11) return "one";
        if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return "few";
        return "many";
    }
    if (code == "pl") {
        // Unlike the group above, only 1 itself is one: 21 gives many, 22 few.
        if (a == 1) return "one";
        if (m10 >= 2 && m10 <= 4 && (m100 < 12 || m100 > 14)) return "few";
        return "many";
    }
    if (code == "cs" || code == "sk") {
        if (a == 1) return "one";
        if (a >= 2 && a <= 4) return "few";
        return "other";
    }
    if (code == "fr") return a <= 1 ? "one" : "other";
    if (code == "ja" || code == "zh" || code == "ko" || code == "th" || code == "vi" || code == "id") return "other";
    return a == 1 ? "one" : "other";
}

const std::string* LocalizationParams::GetParameterValue(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? nullptr : &it->second;
}

// Languages without a code are matched by name only. Returns -1 when nothing matches, which
// GetText accepts as an index.
int LanguageSource::LanguageIndex(std::string_view nameOrCode) const {
    for (size_t i = 0; i < languages_.size(); ++i)
        if (EqualsIgnoreCase(languages_[i].name, nameOrCode) ||
            (!languages_[i].code.empty() && EqualsIgnoreCase(languages_[i].code, nameOrCode)))
            return static_cast<int>(i);
    return -1;
}

int LanguageSource::AddLanguage(std::string_view name, std::string_view code) {
    const int existing = LanguageIndex(name);
    // LanguageIndex matches codes too, so adding "ru" finds an existing Russian with that code. A
    // code already set is kept.
    if (existing >= 0) {
        if (languages_[static_cast<size_t>(existing)].code.empty())
            languages_[static_cast<size_t>(existing)].code = std::string(code);
        return existing;
    }
    languages_.push_back({std::string(name), std::string(code)});
    // Keeps each term's list as long as languages_, so a new language starts with empty texts in
    // the old terms.
    for (auto& [key, texts] : terms_) texts.resize(languages_.size());
    return static_cast<int>(languages_.size() - 1);
}

void LanguageSource::SetTerm(std::string_view key, std::string_view language, std::string text) {
    const int index = AddLanguage(language);
    auto& texts = terms_[std::string(key)];
    texts.resize(languages_.size());
    texts[static_cast<size_t>(index)] = std::move(text);
}

std::vector<std::string> LanguageSource::TermKeys() const {
    std::vector<std::string> keys;
    for (const auto& [key, texts] : terms_) keys.push_back(key);
    return keys;
}

// An empty string means that the term exists but has no text in this language; nothing is returned
// for an unknown term or an index out of range, -1 included.
std::optional<std::string> LanguageSource::GetText(std::string_view key, int languageIndex) const {
    auto it = terms_.find(key);
    if (it == terms_.end() || languageIndex < 0 || static_cast<size_t>(languageIndex) >= it->second.size())
        return std::nullopt;
    return it->second[static_cast<size_t>(languageIndex)];
}

void LanguageSource::RemoveTerm(std::string_view key) {
    auto it = terms_.find(key);
    if (it != terms_.end()) terms_.erase(it);
}

// Returns the error text, or nothing on success. The error checks come before the first change, so
// a rejected file leaves the source as it was.
std::optional<std::string> LanguageSource::ImportCSV(std::string_view category, std::string_view csv, ImportMode mode,
                                                     char separator) {
    std::string error;
    auto rows = ParseCsv(csv, separator, &error);
    if (!rows) return error;
    if (rows->empty()) return std::nullopt;
    const CsvRow& header = rows->front();
    if (header.empty() || !EqualsIgnoreCase(TrimBlanks(header[0]), "Key"))
        return std::string("CSV header must begin with Key");

    // Column -> language index, -1 for Type/Desc and other non-language columns.
    std::vector<Language> columns;
    std::vector<bool> isLanguage(header.size(), false);
    for (size_t c = 1; c < header.size(); ++c) {
        const auto name = TrimBlanks(header[c]);
        isLanguage[c] = !(name.empty() || EqualsIgnoreCase(name, "Type") || EqualsIgnoreCase(name, "Desc") ||
                          EqualsIgnoreCase(name, "Description"));
        // Pushed for non-language columns too, so that columns[c - 1] stays matched to header[c].
        columns.push_back(ParseLanguageHeader(name));
    }
    std::vector<int> target(header.size(), -1);
    for (size_t c = 1; c < header.size(); ++c)
        if (isLanguage[c]) target[c] = AddLanguage(columns[c - 1].name, columns[c - 1].code);

    for (size_t r = 1; r < rows->size(); ++r) {
        const CsvRow& row = (*rows)[r];
        // row[0] exists because ParseCsv gives each row at least one field.
        const std::string_view rawKey = TrimBlanks(row[0]);
        if (rawKey.empty()) continue;
        const std::string key = category.empty() ? std::string(rawKey) : std::string(category) + "/" + std::string(rawKey);
        auto& texts = terms_[key];
        texts.resize(languages_.size());
        for (size_t c = 1; c < header.size(); ++c) {
            if (target[c] < 0) continue;
            // A row shorter than the header counts as having empty cells. In Replace mode these
            // clear the texts already there; otherwise only empty slots are filled.
            const std::string cell = c < row.size() ? row[c] : std::string();
            std::string& slot = texts[static_cast<size_t>(target[c])];
            if (mode == ImportMode::Replace || slot.empty()) slot = cell;
        }
    }
    return std::nullopt;
}

LocalizationManager& LocalizationManager::Instance() {
    static LocalizationManager manager;
    return manager;
}

void LocalizationManager::AddSource(std::shared_ptr<LanguageSource> source) {
    if (source) sources_.push_back(std::move(source));
}

void LocalizationManager::ClearSources() {
    sources_.clear();
    // Forgetting the chosen language makes CurrentLanguage fall back to the first language of the
    // sources added next.
    current_.clear();
}

std::string LocalizationManager::CurrentLanguage() const {
    if (!current_.empty()) return current_;
    for (const auto& s : sources_)
        if (!s->Languages().empty()) return s->Languages().front().name;
    return {};
}

bool LocalizationManager::SetCurrentLanguage(std::string_view nameOrCode) {
    for (const auto& s : sources_) {
        const int index = s->LanguageIndex(nameOrCode);
        if (index >= 0) {
            // Stores the name even when a code was given, so "ru" becomes "Russian".
            current_ = s->Languages()[static_cast<size_t>(index)].name;
            return true;
        }
    }
    return false;
}

std::optional<std::string> LocalizationManager::Translate(std::string_view term, const LocalizationParams* params,
                                                          TermModification modification,
                                                          std::optional<std::string_view> language) const {
    const std::string lang = language ? std::string(*language) : CurrentLanguage();
    for (const auto& source : sources_) {
        // The first source with the term decides; later ones are not asked, even if its text is
        // empty in every language.
        if (!source->HasTerm(term)) continue;
        int index = source->LanguageIndex(lang);
        std::optional<std::string> text = source->GetText(term, index);
        if (!text || text->empty()) {
            for (int i = 0; i < static_cast<int>(source->Languages().size()); ++i) {
                auto other = source->GetText(term, i);
                if (other && !other->empty()) {
                    text = std::move(other);
                    // The plural rule must follow the language of the text in use: with count 21,
                    // an English text needs "other" although Russian would say "one".
                    index = i;
                    break;
                }
            }
        }
        const std::string code = index >= 0 ? source->Languages()[static_cast<size_t>(index)].code : std::string();
        const std::optional<int64_t> count = params ? ParseCount(params->GetParameterValue("0")) : std::nullopt;
        const std::string chosen = SelectPlural(text.value_or(std::string()), code, count);
        // The plural form is chosen before the parameters go in, so a value that contains "[p:" is
        // not taken for a marker.
        return ApplyModification(FillParameters(chosen, params), modification);
    }
    return std::nullopt;
}

void LocalizationManager::LocalizeAll() {
    // Objects may be destroyed by the code that observes them; work on a copy.
    const auto live = live_;
    // Only the pointer is compared, so an object destroyed earlier in the walk is skipped without
    // being touched.
    for (Localize* l : live)
        if (std::find(live_.begin(), live_.end(), l) != live_.end()) l->OnLocalize();
}

// The object's own address is registered, so it must stay in place, and the manager must outlive
// it because the destructor edits live_.
Localize::Localize(LocalizationManager& manager) : manager_(manager) { manager_.live_.push_back(this); }

Localize::~Localize() {
    auto& live = manager_.live_;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Localize::SetTerm(std::string_view term) {
    term_ = std::string(term);
    OnLocalize();
}

void Localize::OnLocalize() {
    if (term_.empty()) return;
    // An unknown term leaves text_ as it was.
    if (auto text = manager_.Translate(term_, &params_, modification_)) text_ = std::move(text);
}

}  // namespace l10n
