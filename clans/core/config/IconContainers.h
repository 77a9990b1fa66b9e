#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "foundation/assets/Atlas.h"
#include "framework/spritepacks/SpritePack.h"
#include "platform/ui/Graphics.h"

namespace Clans {

// A set of predefined icon pictures; a predefined icon's id is an index into `icons`.
class PredefinedIconsContainer {
public:
    SpritePack defaultIcon;
    std::optional<std::vector<SpritePack>> icons;

    int Count() const { return icons ? static_cast<int>(icons->size()) : 0; }
    const SpritePack& DefaultIcon() const { return defaultIcon; }
    // The default pack for a missing list or an index outside it.
    const SpritePack& GetIconByIndexOrDefault(int index) const;

    // {"defaultIcon": pack, "icons": [pack, ...]}, each pack {"bigIcon", "smallIcon"} naming
    // sprites of the atlas; an entry that is no pack keeps its place with no sprites.
    static PredefinedIconsContainer FromJson(const nlohmann::ordered_json* json, const Korvel::Dodevirur::Atlas* atlas);
};

// The country flags, each named by a lower-case country code, kept in flag order: "any" first,
// the default ("unk") next, the rest by name, missing sprites last.
class CountriesContainer {
public:
    using Flags = std::vector<ui::SpritePtr>;

    std::string anyCountry = "any";
    std::string defaultCountry = "unk";
    std::string defaultCountryCodeName = "korvel";
    std::optional<Flags> countries;  // null entries are missing sprites

    const std::string& AnyCountry() const { return anyCountry; }
    const std::string& DefaultCountry() const { return defaultCountry; }
    int DefaultCountryIndex() const { return 1; }  // relies on the flag order
    int Count() const { return countries ? static_cast<int>(countries->size()) : 0; }
    // Null outside the list.
    ui::SpritePtr operator[](int index) const;
    // Null for a code without a flag.
    ui::SpritePtr operator[](const std::string& country) const;
    int GetCountryIndex(const std::optional<std::string>& country) const { return GetCountryIndex(countries ? &*countries : nullptr, country); }
    // The first flag named like the code in lower case; -1 without list, code or flag.
    static int GetCountryIndex(const Flags* flags, const std::optional<std::string>& country);
    std::string GetCountryCodeName(const std::string& name) const { return name == defaultCountry ? defaultCountryCodeName : name; }
    bool IsAnyCountryFlag(const std::string& country) const { return country == anyCountry; }
    int GetIndexOffset(bool needAnyCountry) const { return needAnyCountry ? 0 : 1; }
    // A new array: every flag, or every flag but the first ("any"); with important countries
    // given, those follow "any" and the default in the list's order. The container's own
    // list is not changed.
    Flags GetCountriesSorted(bool needAnyCountry, const std::optional<std::vector<std::string>>& importantCountries) const;

    void SortCountries();

    // {"anyCountry", "defaultCountry", "defaultCountryCodeName", "countries": [sprite names]};
    // names the atlas lacks become missing sprites. Sorted when built.
    static CountriesContainer FromJson(const nlohmann::ordered_json* json, const Korvel::Dodevirur::Atlas* atlas);

private:
    // The flag order, with the important names (in their order) after "any" and the default;
    // negative when x goes first.
    int CompareFlags(const ui::SpritePtr& x, const ui::SpritePtr& y, const std::vector<std::string>* important) const;
};

}  // namespace Clans
