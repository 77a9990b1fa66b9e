/*
 * Builds the predefined icon sets and the country flags from JSON and answers lookups on them by
 * index or code. Broken entries stay in the lists as empty packs or null sprites instead of being
 * dropped. The flags are sorted once when built, and the index lookups rely on that order;
 * CompareFlags is the one ordering rule behind both the stored list and the sorted copies.
 */
#include "clans/core/config/IconContainers.h"

#include <algorithm>

#include "clans/core/JsonRead.h"
#include "foundation/core/JSONNodeExtension.h"

namespace Clans {

namespace {

// Both a missing node and an unreadable pack end as a pack without sprites, so callers need no
// failure case.
SpritePack PackFrom(const nlohmann::ordered_json* json, const Korvel::Dodevirur::Atlas* atlas) {
    if (json == nullptr) return {};
    return SpritePack::FromJson(*json, atlas).value_or(SpritePack{});
}

// Changes only the ASCII letters, independent of the locale: "DE" becomes "de", and the bytes of
// other characters stay as they are.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

int CompareNames(const std::string& x, const std::string& y) {
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

}  // namespace

// With three icons, 0 to 2 give the entries, and -1 or 3 gives the default. The reference points
// into this container, so it must not outlive it or a change of the list.
const SpritePack& PredefinedIconsContainer::GetIconByIndexOrDefault(int index) const {
    if (!icons || index < 0 || index >= Count()) return defaultIcon;
    return (*icons)[static_cast<size_t>(index)];
}

PredefinedIconsContainer PredefinedIconsContainer::FromJson(const nlohmann::ordered_json* json,
                                                            const Korvel::Dodevirur::Atlas* atlas) {
    PredefinedIconsContainer container;
    container.defaultIcon = PackFrom(JsonRead::At(json, "defaultIcon"), atlas);
    const auto* icons = JsonRead::At(json, "icons");
    if (icons == nullptr || !icons->is_array()) return container;
    container.icons.emplace();
    // An icon's id is its position, so skipping a bad entry would shift the ids of all icons after
    // it.
    for (const auto& entry : *icons) container.icons->push_back(PackFrom(&entry, atlas));
    return container;
}

ui::SpritePtr CountriesContainer::operator[](int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return (*countries)[static_cast<size_t>(index)];
}

// The index is negative when there is no list, so the list is dereferenced only when it exists.
ui::SpritePtr CountriesContainer::operator[](const std::string& country) const {
    const int index = GetCountryIndex(country);
    return index < 0 ? nullptr : (*countries)[static_cast<size_t>(index)];
}

// Only the code is lowered, not the sprite names. The result is an index into the list passed in,
// and a list from GetCountriesSorted can number the flags differently from the container.
int CountriesContainer::GetCountryIndex(const Flags* flags, const std::optional<std::string>& country) {
    if (flags == nullptr || !country) return -1;
    const std::string code = Lower(*country);
    for (size_t i = 0; i < flags->size(); ++i)
        if ((*flags)[i] && (*flags)[i]->name == code) return static_cast<int>(i);
    return -1;
}

int CountriesContainer::CompareFlags(const ui::SpritePtr& x, const ui::SpritePtr& y,
                                     const std::vector<std::string>* important) const {
    if (!x || !y) return !x && !y ? 0 : (!x ? 1 : -1);
    // The first pass settles "any", the second the default country. For x "unk" and y "any" the
    // first pass returns 1, so "any" leads; two flags of the same special name count as equal.
    for (const std::string* first : {&anyCountry, &defaultCountry}) {
        const bool xFirst = x->name == *first, yFirst = y->name == *first;
        if (xFirst != yFirst) return xFirst ? -1 : 1;
        if (xFirst) return 0;
    }
    if (important != nullptr) {
        // The earliest listed name that matches either flag decides. With the list {"de", "fr"},
        // "fr" against "de" gives 1 at the first name, and "fr" against "at" gives -1 at the
        // second.
        for (const auto& name : *important) {
            if (x->name == name) return y->name == name ? 0 : -1;
            if (y->name == name) return 1;
        }
    }
    return CompareNames(x->name, y->name);
}

// The order depends on anyCountry and defaultCountry, so a change to either needs another sort.
// Equal flags and missing sprites keep their relative order.
void CountriesContainer::SortCountries() {
    if (!countries) return;
    std::stable_sort(countries->begin(), countries->end(),
                     [this](const ui::SpritePtr& x, const ui::SpritePtr& y) { return CompareFlags(x, y, nullptr) < 0; });
}

CountriesContainer::Flags CountriesContainer::GetCountriesSorted(
    bool needAnyCountry, const std::optional<std::vector<std::string>>& importantCountries) const {
    Flags result;
    // The first flag is dropped by position, not by name, which matches the offset of 1 from
    // GetIndexOffset; the empty check keeps begin() + 1 within the list.
    if (countries && !countries->empty())
        result.assign(countries->begin() + (needAnyCountry ? 0 : 1), countries->end());
    if (!importantCountries || importantCountries->empty()) return result;
    std::stable_sort(result.begin(), result.end(), [&](const ui::SpritePtr& x, const ui::SpritePtr& y) {
        return CompareFlags(x, y, &*importantCountries) < 0;
    });
    return result;
}

CountriesContainer CountriesContainer::FromJson(const nlohmann::ordered_json* json,
                                                const Korvel::Dodevirur::Atlas* atlas) {
    using JSONNodeExtension::GetStringOrDefault;
    CountriesContainer container;
    // The special names must be read before the sort at the end, which places flags by them.
    container.anyCountry = GetStringOrDefault(JsonRead::At(json, "anyCountry"), container.anyCountry);
    container.defaultCountry = GetStringOrDefault(JsonRead::At(json, "defaultCountry"), container.defaultCountry);
    container.defaultCountryCodeName =
        GetStringOrDefault(JsonRead::At(json, "defaultCountryCodeName"), container.defaultCountryCodeName);
    const auto* names = JsonRead::At(json, "countries");
    if (names == nullptr || !names->is_array()) return container;
    container.countries.emplace();
    for (const auto& name : *names)
        container.countries->push_back(atlas != nullptr && name.is_string() ? (*atlas)[name.get<std::string>()] : nullptr);
    container.SortCountries();
    return container;
}

}  // namespace Clans
