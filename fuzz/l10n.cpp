// The CSV import of a string table and the translation of every term it brings: the plural
// forms, parameters and case changes read what the table's cells hold.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/l10n/Localization.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const char separator = data[0] % 2 == 0 ? ',' : ';';
    const auto mode = data[1] % 2 == 0 ? l10n::ImportMode::Replace : l10n::ImportMode::Merge;
    const std::string_view csv(reinterpret_cast<const char*>(data) + 2, size - 2);

    auto source = std::make_shared<l10n::LanguageSource>();
    source->AddLanguage("English", "en");
    source->SetTerm("kept", "English", "{[0]} kept");
    if (source->ImportCSV("", csv, mode, separator)) return 0;  // refused: nothing changed

    l10n::LocalizationManager manager;
    manager.AddSource(source);
    l10n::LocalizationParams params;
    params.SetParameterValue("0", "21");
    params.SetParameterValue("1", "-1");
    for (const auto& key : source->TermKeys()) {
        for (int modification = 0; modification <= 4; ++modification) {
            (void)manager.Translate(key, &params, static_cast<l10n::TermModification>(modification));
        }
        for (const auto& language : source->Languages()) {
            (void)manager.Translate(key, nullptr, l10n::TermModification::DontModify, language.name);
            (void)l10n::PluralCategory(language.code, 21);
        }
    }
    return 0;
}
