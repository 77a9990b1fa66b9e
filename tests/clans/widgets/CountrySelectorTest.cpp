/*
 * Tests the country picker in its two forms: one whose adapter reads the flag container directly,
 * and a search form whose adapter builds its own ordered array. The fixture makes a sorted flag
 * container, builds and injects a picker, and records the codes it raises. The tests then compare
 * the selected code, the recorded events and the flag resting at the carousel's start, which have
 * to agree after a placement, a jump or a snap. A second fixture starts the localisation feature,
 * so that the picker shows names instead of keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clans/core/config/ClansLocalization.h"
#include "clans/widgets/CountrySelector.h"
#include "clans/widgets/WidgetTemplates.h"
#include "framework/core/DOZA.h"
#include "framework/core/Settings.h"
#include "framework/localization/LocalizationFeature.h"
#include "platform/l10n/Localization.h"
#include "tests/clans/widgets/WidgetsTestSupport.h"
#include "tests/framework/FrameworkFakes.h"

namespace {

using namespace Clans::UI;
using Clans::CountriesContainer;
using widgetstest::NameOf;
using Codes = std::vector<std::string>;

// Builds a container whose sprites are named by country code, because the pickers work from those
// names. Sorting puts "any" and "unk" in front and the other codes in alphabetical order, so the
// order of the names passed in does not matter.
std::shared_ptr<CountriesContainer> Flags(const Codes& names) {
    auto container = std::make_shared<CountriesContainer>();
    // The list is optional and absent at first; it has to be created before flags can be added.
    container->countries.emplace();
    for (const auto& name : names) container->countries->push_back(std::make_shared<ui::Sprite>(ui::Sprite{name}));
    container->SortCountries();
    return container;
}

class CountrySelectorTest : public widgetstest::WidgetsTest {
protected:
    // The order matters: the picker is built, gets one step to start, and only then receives its
    // flags. The listener is attached before the caller runs Initiate, so the first placement is
    // recorded too. The preferred codes reach only the search form; the container form ignores
    // them.
    BaseCountrySelector* Picker(bool search, bool needAny, std::shared_ptr<const CountriesContainer> flags,
                                std::optional<Codes> preferred = Codes{"de", "fr"}) {
        BaseCountrySelector* picker = nullptr;
        if (search) {
            auto* s = Live(WidgetTemplates::BuildSearchCountrySelector(nullptr, needAny));
            Run(1);
            s->Inject(std::move(flags), std::move(preferred));
            picker = s;
        } else {
            auto* c = Live(WidgetTemplates::BuildCountrySelector(nullptr, needAny));
            Run(1);
            c->Inject(std::move(flags));
            picker = c;
        }
        picker->OnCountryChange().AddListener([this](const std::string& code) { changes.push_back(code); });
        // Fast enough for a move to finish within the 6 steps that the tests give it.
        picker->paginator->moveNextVelocity = 1000;
        return picker;
    }
    // The flag at the carousel's start position, where the selected flag rests.
    static std::string Shown(BaseCountrySelector* picker) {
        // An item's place is its own x plus the x of the scrolled content, so the flag at rest has
        // a sum of 0: with the content at -300 that is the item at 300. The comparison is exact,
        // so a carousel that is still moving gives "(nothing)".
        auto* list = picker->infiniteController.Get();
        const float c = list->Scroll()->Content()->AnchoredPosition().x;
        for (auto* item : list->Items())
            if (item->AnchoredPosition().x + c == 0) return NameOf(item->GetComponent<FlagView>()->Sprite());
        return "(nothing)";
    }
    // One snap of the carousel to the next flag.
    void SnapNext(BaseCountrySelector* picker) {
        // Page 1 is requested every time, whatever flag is at rest, and the picker has to take it
        // as one step onward: from "de" it selects "fr", and after a jump to "at" it selects "de".
        picker->paginator->MoveToIndex(1, false);
        Run(6);
    }
    // Codes raised by the pickers of this fixture, in order. All pickers of a test share it, so
    // loops that build several clear it first.
    std::vector<std::string> changes;
};

TEST_F(CountrySelectorTest, BothAdaptersPlaceAndSelectByCode) {
    const auto flags = Flags({"gb", "fr", "unk", "de", "any", "at"});  // sorted: any, unk, at, de, fr, gb
    struct Case {
        const char* name;
        bool search;
        bool needAny;
        std::optional<std::string> code;
        const char* selected;
        int startIndex;  // the container list's first index; -1 for the array
    };
    // The two forms treat an unknown code differently. The container form falls back to "unk",
    // even when "any" is offered. The array form finds no index, gets -1 and clamps it to its
    // first entry, so "xx" gives "any" when that is wanted and "unk" otherwise. A start index of 1
    // skips "any", which sorts to index 0.
    const Case cases[] = {
        {"container: a flag", false, false, "de", "de", 1},
        {"container: upper case", false, false, "DE", "de", 1},
        {"container: no flag gives unk", false, false, "xx", "unk", 1},
        {"container: no code gives unk", false, false, std::nullopt, "unk", 1},
        {"container: any is never offered without needAnyCountry", false, false, "any", "unk", 1},
        {"container: any when wanted", false, true, "ANY", "any", 0},
        {"container: unk with any wanted", false, true, "zz", "unk", 0},
        {"array: a preferred flag", true, true, "fr", "fr", -1},
        {"array: upper case", true, true, "GB", "gb", -1},
        {"array: no flag clamps to the first", true, true, "xx", "any", -1},
        {"array: any without needAnyCountry clamps to unk", true, false, "any", "unk", -1},
        {"array: a flag without any", true, false, "at", "at", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes.clear();
        BaseCountrySelector* picker = Picker(c.search, c.needAny, flags);
        // Only the container form has a start index, since it hides "any" by starting after it;
        // the array simply leaves "any" out.
        if (c.startIndex >= 0) {
            auto* adapter = dynamic_cast<CountryListContainerAdapter*>(picker->Adapter().get());
            ASSERT_NE(adapter, nullptr);
            EXPECT_EQ(adapter->StartIndex(), c.startIndex);
        }
        // Injecting the flags selects nothing yet; the first selection comes from Initiate.
        EXPECT_FALSE(picker->Selected().has_value());
        picker->Initiate(c.code);
        EXPECT_EQ(picker->Selected(), c.selected);
        EXPECT_EQ(changes, Codes{c.selected});  // once, also for the first placement
        EXPECT_EQ(picker->countryText->GetText(), c.selected);  // the key itself without localisation
        EXPECT_EQ(Shown(picker), c.selected);
        engine::Destroy(picker->GetGameObject());
    }
}

TEST_F(CountrySelectorTest, TheSearchListPutsAnyUnkAndThePreferredFirst) {
    const auto flags = Flags({"gb", "fr", "unk", "de", "any", "at", "be"});
    struct Case {
        bool needAny;
        std::optional<Codes> preferred;
        Codes order;
    };
    // The preferred codes keep the order they are given in and are not repeated among the rest:
    // {"fr", "de"} gives fr, de, then at, be, gb. Without a preferred list, de and fr stay in
    // their alphabetical places.
    for (const Case& c : {Case{true, Codes{"de", "fr"}, {"any", "unk", "de", "fr", "at", "be", "gb"}},
                          Case{false, Codes{"fr", "de"}, {"unk", "fr", "de", "at", "be", "gb"}},
                          Case{false, std::nullopt, {"unk", "at", "be", "de", "fr", "gb"}}}) {
        auto* picker = dynamic_cast<SearchCountrySelector*>(Picker(true, c.needAny, flags, c.preferred));
        auto* adapter = dynamic_cast<CountryListArrayAdapter*>(picker->Adapter().get());
        ASSERT_NE(adapter, nullptr);
        Codes order;
        for (const auto& flag : adapter->Flags()) order.push_back(NameOf(flag));
        EXPECT_EQ(order, c.order);
        // A code that is not in the array has no index, unlike in the container adapter below,
        // which answers with the index of "unk".
        EXPECT_EQ(adapter->GetCountryIndex("xx"), -1);
        EXPECT_EQ(adapter->GetCountryIndex(std::nullopt), -1);
        EXPECT_EQ(adapter->GetCountryByIndex(-1), c.order.front());  // clamped into the array
        EXPECT_EQ(adapter->GetCountryByIndex(99), c.order.back());
    }
    // The container adapter counts in the full sorted list: any 0, unk 1, at 2, be 3, de 4, fr 5,
    // gb 6. Without "any" the usable range is 1 to 6, so 0 is raised to 1 and 99 lowered to 6.
    auto* container = Picker(false, false, flags)->Adapter().get();
    EXPECT_EQ(container->GetCountryIndex("xx"), 1);  // the "unk" flag
    EXPECT_EQ(container->GetCountryByIndex(0), "unk");  // "any" is below the start index
    EXPECT_EQ(container->GetCountryByIndex(99), "gb");
}

TEST_F(CountrySelectorTest, EverySnapAndSelectRaisesOneChange) {
    // With "any" left out, the flags on offer run unk, at, de, fr, gb.
    BaseCountrySelector* picker = Picker(false, false, Flags({"any", "unk", "at", "de", "fr", "gb"}));
    picker->Initiate("de");
    SnapNext(picker);
    EXPECT_EQ(picker->Selected(), "fr");
    EXPECT_EQ(changes, (Codes{"de", "fr"}));

    picker->Select("at");  // a jump: the list rests at its start on the new flag
    EXPECT_EQ(Shown(picker), "at");
    EXPECT_EQ(picker->Selected(), "at");
    SnapNext(picker);  // the same raw page as the snap before the jump still selects
    EXPECT_EQ(picker->Selected(), "de");
    EXPECT_EQ(Shown(picker), "de");

    picker->Initiate("gb");  // a second placement does not subscribe again
    changes.clear();
    picker->Select("fr");
    SnapNext(picker);
    // One entry for the select and one for the snap; a second subscription would add more.
    EXPECT_EQ(changes, (Codes{"fr", "gb"}));
    picker->Select("any");  // not offered here
    EXPECT_EQ(picker->Selected(), "unk");
}

// The arrows beside the flag show that it swipes and step one flag each way, in both lists.
TEST_F(CountrySelectorTest, TheArrowsStepOneFlagEachWay) {
    for (const bool search : {false, true}) {
        SCOPED_TRACE(search ? "array" : "container");
        changes.clear();
        // The empty preferred list keeps the array in the container's order: unk, at, de, fr, gb.
        // With the default {"de", "fr"} the array would run unk, de, fr, at, gb, and the second
        // press would reach "at" instead of "gb".
        BaseCountrySelector* picker = Picker(search, false, Flags({"any", "unk", "at", "de", "fr", "gb"}), Codes{});
        ASSERT_NE(picker->nextButton.Get(), nullptr);
        ASSERT_NE(picker->previousButton.Get(), nullptr);
        picker->Initiate("de");
        Run(2);
        const struct {
            ui::Button* button;
            const char* selected;
        } presses[] = {{picker->nextButton.Get(), "fr"},
                       {picker->nextButton.Get(), "gb"},
                       {picker->previousButton.Get(), "fr"},
                       {picker->previousButton.Get(), "de"},
                       {picker->previousButton.Get(), "at"}};
        for (const auto& press : presses) {
            press.button->onClick.Invoke();
            // Shown matches only a carousel at rest, so each press gets time to settle before the
            // next one.
            Run(6);
            EXPECT_EQ(picker->Selected(), press.selected);
            EXPECT_EQ(Shown(picker), press.selected);
        }
        // One entry from Initiate and one for each of the five presses.
        EXPECT_EQ(changes, (Codes{"de", "fr", "gb", "fr", "de", "at"}));
        engine::Destroy(picker->GetGameObject());
        Run(1);
    }
}

TEST_F(CountrySelectorTest, EmptyOrMissingFlagsGiveAnEmptyCode) {
    auto none = std::make_shared<CountriesContainer>();  // no flag list at all
    // When "any" is not wanted, this container has a flag but nothing to offer, so it has to
    // behave like an empty one.
    auto onlyAny = Flags({"any"});
    struct Case {
        const char* name;
        bool search;
        bool needAny;
        std::shared_ptr<const CountriesContainer> flags;
    };
    for (const Case& c : {Case{"container without list", false, false, none}, Case{"array without list", true, true, none},
                          Case{"container with any only", false, false, onlyAny},
                          Case{"array with any only", true, false, onlyAny},
                          Case{"container missing", false, true, nullptr}, Case{"array missing", true, true, nullptr}}) {
        SCOPED_TRACE(c.name);
        changes.clear();
        BaseCountrySelector* picker = Picker(c.search, c.needAny, c.flags);
        picker->Initiate("de");
        picker->Select("fr");
        EXPECT_EQ(picker->Selected(), "");
        // Initiate and Select each raise an event, although the code is empty both times and so
        // does not change.
        EXPECT_EQ(changes, (Codes{"", ""}));
        EXPECT_EQ(picker->infiniteController->LiveCount(), 0u);
        engine::Destroy(picker->GetGameObject());
    }
    // Never injected: inert.
    auto* bare = Live(WidgetTemplates::BuildCountrySelector());
    bare->Initiate("de");
    bare->Select("de");
    // No value at all, which differs from the empty code that a picker injected with no flags
    // gives.
    EXPECT_FALSE(bare->Selected().has_value());
}

// The names the pickers show, from the shipped tables.
class CountryNamesTest : public CountrySelectorTest {
protected:
    // Starts the framework afresh with localisation as its only feature. The old text sources and
    // framework state are cleared first, so nothing from an earlier test can answer a lookup.
    CountryNamesTest() {
        l10n::LocalizationManager::Instance().ClearSources();
        DOZA::Reset();
        DOZA::InternalInit(&config, &frameworkRoot, [](const GCConfig&, IAppEvents&) {
            LocalizationFeatureConfig localization;
            // The language is fixed because the tests below expect English names.
            localization.localizator = {{"type", "I2Localizator"}, {"language", "English"}};
            std::vector<std::unique_ptr<Feature>> list;
            list.push_back(std::make_unique<LocalizationFeature>(&localization));
            return std::make_unique<FeatureStorage>(std::move(list));
        });
    }
    // Takes the framework and its texts down again, because the tests of the base fixture expect
    // to see bare keys.
    ~CountryNamesTest() override {
        DOZA::Reset();
        l10n::LocalizationManager::Instance().ClearSources();
    }
    // The framework is given the addresses of these two members, so they must outlive it. They do,
    // because the destructor's body resets it before the members are destroyed.
    fakes::ManualRoot frameworkRoot;
    GCConfig config;
};

TEST_F(CountryNamesTest, EveryConfiguredFlagHasAnEnglishName) {
    // Reads the settings from the source tree, so a code added there without an English name fails
    // this test.
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets/settings/settings.json");
    const auto settings = nlohmann::ordered_json::parse(in);
    // The parsed settings are const, so these lookups add no missing key: every key on the path
    // has to exist in the file.
    const auto& codes = settings["framework"]["clans"]["configuration"]["countries"]["countries"];
    // Keeps the loop below from passing on an empty or badly shortened list.
    ASSERT_GT(codes.size(), 200u);
    for (const auto& code : codes) {
        const std::string key = code.get<std::string>();
        // A lookup without a text returns the key itself, so a result equal to the key means that
        // the name is missing.
        EXPECT_NE(Clans::ClansLocalization::Get(key, Modificator::DontModify), key) << key;
    }
    for (auto [code, name] : {std::pair{"any", "Any country"}, std::pair{"unk", "Not given"}, std::pair{"de", "Germany"},
                              std::pair{"gb", "United Kingdom"}, std::pair{"ci", "Côte d'Ivoire"}})
        EXPECT_EQ(Clans::ClansLocalization::Get(code, Modificator::DontModify), name);
}

TEST_F(CountryNamesTest, ThePickerShowsTheLocalisedName) {
    BaseCountrySelector* picker = Picker(true, true, Flags({"any", "unk", "de", "fr"}));
    // There is no flag for "xx", so the array clamps to its first entry, "any", and the text is
    // that entry's name.
    picker->Initiate("xx");
    EXPECT_EQ(picker->countryText->GetText(), "Any country");
    picker->Select("de");
    EXPECT_EQ(picker->countryText->GetText(), "Germany");
    // Only the text is localised; the selection stays the code.
    EXPECT_EQ(picker->Selected(), "de");
}

}  // namespace
