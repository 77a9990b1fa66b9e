/*
 * Checks how the clan settings are turned from JSON into typed values, and that the shipped files
 * fit together. Sprite names are looked up in an atlas while the containers are built; a name
 * without a sprite becomes a null entry that keeps its place, so indexes stay valid. Small
 * hand-written inputs cover damaged or partial data, and tests on the shipped settings, atlas
 * sheets and drawings catch names that no longer match. The last test starts the framework with
 * one feature to compare real texts with the fallback to keys.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "clans/core/config/ClanErrorCodes.h"
#include "clans/core/config/ClanParams.h"
#include "clans/core/config/ClansConfiguration.h"
#include "clans/core/config/ClansLocalization.h"
#include "clans/core/model/ValidateHelper.h"
#include "framework/core/DOZA.h"
#include "framework/core/Settings.h"
#include "framework/localization/LocalizationFeature.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/l10n/Localization.h"
#include "tests/clans/core/ClansTestSupport.h"
#include "tests/framework/FrameworkFakes.h"

using namespace Clans;
using clanstest::J;
using clanstest::Json;
using clanstest::Ptr;

namespace {

// Turns flags into names that can be compared as a list. A null flag becomes "<missing>", so its
// position is checked as well.
std::vector<std::string> Names(const CountriesContainer::Flags& flags) {
    std::vector<std::string> names;
    for (const auto& flag : flags) names.push_back(flag ? flag->name : "<missing>");
    return names;
}

// Every sprite name of the shipped "core" atlas sheets.
std::shared_ptr<Korvel::Dodevirur::EditableAtlas> ShippedCoreAtlas() {
    // Built from the sheets on disk, so a sprite renamed or removed there makes the tests on the
    // shipped settings fail.
    auto atlas = std::make_shared<Korvel::Dodevirur::EditableAtlas>();
    const auto folder = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "atlases" / "core";
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
        // ReadSource takes paths from the source root, so the full path given by the directory
        // walk is made relative first.
        const auto sheet = J(clanstest::ReadSource(std::filesystem::relative(file.path(), DELVMAR_SOURCE_DIR)));
        // A sheet may list a sprite as a bare name or as an object with a "name"; both forms end
        // up as the same kind of entry.
        for (const auto& sprite : sheet["sprites"])
            atlas->AddSprite(std::make_shared<ui::Sprite>(
                ui::Sprite{sprite.is_string() ? sprite.get<std::string>() : sprite["name"].get<std::string>()}));
    }
    return atlas;
}

Json ShippedClansConfiguration() {
    AppSettings settings;
    std::string error;
    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value. That
    // is also why the missing section is handled once more below, by returning an empty Json.
    EXPECT_TRUE(ParseSettings(clanstest::ReadSource("assets/settings/settings.json"), settings, error)) << error;
    EXPECT_NE(settings.framework.Clans(), nullptr);
    return settings.framework.Clans() != nullptr ? settings.framework.Clans()->configuration : Json();
}

}  // namespace

// Unusable text gives a full set of zero and empty values instead of an exception. A log line
// appears when the text as a whole is no object; members of the wrong type inside an object, such
// as "events": 5, fall back silently.
TEST(ClansConfig, ParametersFromNothingAreEmptyAndTheShippedFileIsRead) {
    struct Case {
        const char* text;
        bool logged;  // a file that is no object at all is missing or damaged
    };
    for (const Case& c : {Case{"{}", false}, Case{"not json", true}, Case{"", true}, Case{"[1, 2]", true},
                          Case{"null", true}, Case{R"({"events": 5, "warehouse": [1]})", false}}) {
        const char* text = c.text;
        engine::LogCapture log;
        // Declared outside the check so that the values can be examined after the assignment
        // inside it.
        ClanParams params;
        EXPECT_NO_THROW(params = ClanParams::FromText(text));
        EXPECT_EQ(log.Count(ClanParams::kUnusableLog), c.logged ? 1u : 0u) << text;
        EXPECT_EQ(params.server, "") << text;
        EXPECT_EQ(params.createClanCost, 0) << text;
        EXPECT_EQ(params.updateRequestImportantDelay, 0) << text;
        EXPECT_FALSE(params.resourceRequestButtonShow) << text;
        EXPECT_EQ(params.battleEvent.numberOfPersonalPrizes, 0) << text;
        // Absent and empty differ for this map: it has no value here, while the shipped file below
        // gives one that is present and empty.
        EXPECT_FALSE(params.battleEvent.additionalInfo.has_value()) << text;
        EXPECT_EQ(params.warehouse.invalidateInterval, 0) << text;
    }
    const auto shipped = ClanParams::FromText(clanstest::ReadSource("assets/defaults/clans_params.json"));
    EXPECT_EQ(shipped.server, "");
    EXPECT_EQ(shipped.updatePlayerCost, 1800);
    EXPECT_EQ(shipped.createClanCost, 18000);
    EXPECT_EQ(shipped.updateClanCost, 4500);
    EXPECT_EQ(shipped.updateRequestDelay, 300.0f);
    EXPECT_EQ(shipped.updateRequestImportantDelay, 60.0f);
    EXPECT_FALSE(shipped.resourceRequestButtonShow);
    EXPECT_EQ(shipped.battleEvent.timeToAlert, 86400.0f);
    EXPECT_EQ(shipped.battleEvent.numberOfPersonalPrizes, 3);
    ASSERT_TRUE(shipped.battleEvent.additionalInfo.has_value());
    EXPECT_TRUE(shipped.battleEvent.additionalInfo->empty());
    const auto& w = shipped.warehouse;
    // Warehouse times are in seconds: 14400 is four hours between requests, 172800 is two days and
    // 604800 is a week.
    EXPECT_EQ(w.blockRequestInterval, 14400);
    EXPECT_EQ(w.resourceRequestCommonMultiplier, 0.6);
    EXPECT_EQ(w.resourceRequestRewardCPSMultiplier, 60);
    EXPECT_EQ(w.resourceDonationMaxCount, 3);
    EXPECT_EQ(w.donateInfoLifeTime, 172800);
    EXPECT_EQ(w.incomeDonationOldTime, 86400);
    EXPECT_EQ(w.incomeDonationForgetTime, 604800);
    EXPECT_EQ(w.invalidateInterval, 60);

    const ClanParams extra(J(R"({"update_request_delay": 5, "events": {"battle": {"additional_info": {"a": 1, "b": "x", "c": null}}}})"));
    EXPECT_EQ(extra.updateRequestImportantDelay, 0);  // every important update passes its gate
    // Values of other types are turned into text: the number 1 becomes "1" and null becomes an
    // empty string, so the key "c" is not lost.
    EXPECT_EQ(*extra.battleEvent.additionalInfo, (std::map<std::string, std::string>{{"a", "1"}, {"b", "x"}, {"c", ""}}));
}

// Follows one list from its unsorted form to sorted copies and lookups. "gone" is listed but has
// no sprite, and "es" has a sprite but is not listed; the two cases behave differently.
TEST(ClansConfig, FlagsAreSortedWhenBuiltAndQueriedByCode) {
    const auto atlas = clanstest::AtlasOf({"fr", "unk", "de", "any", "it", "es"});
    const auto flags = CountriesContainer::FromJson(Ptr(J(R"({"countries": ["fr", "unk", "de", "gone", "any", "it"]})")), atlas.get());
    EXPECT_EQ(flags.Count(), 6);
    // "any" and "unk" lead in this order, the rest follow by name, and the entry without a sprite
    // goes to the end. It still counts, which makes six.
    EXPECT_EQ(Names(*flags.countries), (std::vector<std::string>{"any", "unk", "de", "fr", "it", "<missing>"}));
    EXPECT_EQ(flags.DefaultCountryIndex(), 1);
    EXPECT_EQ(flags[flags.DefaultCountryIndex()]->name, flags.DefaultCountry());

    using List = std::vector<std::string>;
    // Describes one call of the sorted copy: whether "any" is kept, which codes are to be moved
    // forward, and the order that results.
    struct Case {
        bool needAny;
        std::optional<List> important;
        List expected;
    };
    const Case cases[] = {
        {false, std::nullopt, {"unk", "de", "fr", "it", "<missing>"}},
        {false, List{}, {"unk", "de", "fr", "it", "<missing>"}},
        {true, std::nullopt, {"any", "unk", "de", "fr", "it", "<missing>"}},
        {true, List{"de", "fr"}, {"any", "unk", "de", "fr", "it", "<missing>"}},
        {true, List{"it", "fr"}, {"any", "unk", "it", "fr", "de", "<missing>"}},
        {false, List{"it", "xx", "unk", "DE"}, {"unk", "it", "de", "fr", "<missing>"}},
    };
    // Preferred codes follow the leading special flags in the order given, so "it", "fr" puts "it"
    // before "fr" and leaves "de" behind them. Unlisted codes such as "xx" add nothing, and naming
    // "unk" neither moves nor repeats it.
    for (const auto& c : cases) EXPECT_EQ(Names(flags.GetCountriesSorted(c.needAny, c.important)), c.expected);
    EXPECT_EQ(Names(*flags.countries)[4], "it");  // the container's own order is kept

    // Codes are matched without regard to case.
    EXPECT_EQ(flags.GetCountryIndex(std::string("DE")), 2);
    EXPECT_EQ(flags.GetCountryIndex(std::string("de")), 2);
    EXPECT_EQ(flags.GetCountryIndex(std::nullopt), -1);
    EXPECT_EQ(flags.GetCountryIndex(std::string("es")), -1);  // a sprite, but not listed
    // The static form can be called without a list and then reports "not found" like any other
    // miss.
    EXPECT_EQ(CountriesContainer::GetCountryIndex(nullptr, std::string("de")), -1);
    EXPECT_EQ(flags["FR"]->name, "fr");
    EXPECT_EQ(flags["gone"], nullptr);
    EXPECT_EQ(flags[0]->name, "any");
    // Index 5 is the listed flag without a sprite, while 6 and -1 lie outside the list. All three
    // give null, so callers cannot tell them apart by the result.
    EXPECT_EQ(flags[5], nullptr);
    EXPECT_EQ(flags[6], nullptr);
    EXPECT_EQ(flags[-1], nullptr);
    // "unk" is given a different code name here, whereas "de" is returned unchanged.
    EXPECT_EQ(flags.GetCountryCodeName("unk"), "korvel");
    EXPECT_EQ(flags.GetCountryCodeName("de"), "de");
    EXPECT_TRUE(flags.IsAnyCountryFlag("any"));
    EXPECT_FALSE(flags.IsAnyCountryFlag("unk"));
    // The offset between the container's indexes and those of a list shown without "any": "unk"
    // has index 1 in the container and 0 in such a list.
    EXPECT_EQ(flags.GetIndexOffset(true), 0);
    EXPECT_EQ(flags.GetIndexOffset(false), 1);

    // A text where an array is expected gives an empty container, and the lookups still work on
    // it.
    const auto none = CountriesContainer::FromJson(Ptr(J(R"({"countries": "de"})")), atlas.get());
    EXPECT_EQ(none.Count(), 0);
    EXPECT_EQ(none.GetCountryIndex(std::string("de")), -1);
    EXPECT_TRUE(none.GetCountriesSorted(false, List{"de"}).empty());
    EXPECT_EQ(none["de"], nullptr);
}

// A wrong index and a damaged entry are treated differently: the first falls back to the default
// pack, the second returns its own pack with null sprites.
TEST(ClansConfig, IconsOutsideTheSetAreTheDefaultPack) {
    const auto atlas = clanstest::AtlasOf({"d_big", "d_small", "a_big", "a_small", "b_big"});
    const auto icons = PredefinedIconsContainer::FromJson(
        Ptr(J(R"({"defaultIcon": {"bigIcon": "d_big", "smallIcon": "d_small"}, "icons": [
            {"bigIcon": "a_big", "smallIcon": "a_small"}, 7, {"bigIcon": "b_big", "smallIcon": "gone"}]})")),
        atlas.get());
    EXPECT_EQ(icons.Count(), 3);
    // Three entries make 0 to 2 valid. -1 is below the range, and 3 is the first index above it.
    for (int index : {-1, 3, 100}) EXPECT_EQ(icons.GetIconByIndexOrDefault(index).bigIcon->name, "d_big") << index;
    EXPECT_EQ(icons.GetIconByIndexOrDefault(0).smallIcon->name, "a_small");
    // The number 7 is no icon pack, but it still occupies index 1. If it were skipped, "b_big"
    // would move from 2 to 1 and stored icon indexes would point to the wrong picture.
    EXPECT_EQ(icons.GetIconByIndexOrDefault(1).bigIcon, nullptr);  // keeps its place
    EXPECT_EQ(icons.GetIconByIndexOrDefault(2).bigIcon->name, "b_big");
    EXPECT_EQ(icons.GetIconByIndexOrDefault(2).smallIcon, nullptr);
    // Without a list the default pack still works, and its index 0 already lies outside the set.
    const auto noList = PredefinedIconsContainer::FromJson(Ptr(J(R"({"defaultIcon": {"bigIcon": "d_big"}})")), atlas.get());
    EXPECT_EQ(noList.Count(), 0);
    EXPECT_EQ(noList.GetIconByIndexOrDefault(0).bigIcon->name, "d_big");
}

// Covers a repeated key, a null page, a missing key and an empty one. An empty text counts as a
// real key; a missing key does not.
TEST(ClansConfig, CustomPagesAreLookedUpByKeyAndBadEntriesAreLoggedOnce) {
    // The engine is created before the game objects that serve as pages.
    engine::Engine engine;
    std::vector<engine::GameObject*> pages;
    for (const char* name : {"A1", "A2", "Empty", "Unkeyed"}) {
        pages.push_back(engine::GameObject::Create(name));
        pages.back()->SetActive(false);
    }
    ClanExternalFragments external;
    external.customFragments = {
        {std::string("a"), pages[0]}, {std::string("b"), nullptr}, {std::string("a"), pages[1]},
        {std::nullopt, pages[3]},     {std::string(""), pages[2]},
    };
    // The capture has to be in place before the first lookup, or messages logged by it would be
    // missed.
    engine::LogCapture log;
    EXPECT_EQ(external.GetFragmentWithKey(std::string("a")), pages[1]);  // the later entry wins
    EXPECT_EQ(external.GetFragmentWithKey(std::string("")), pages[2]);
    EXPECT_EQ(external.GetFragmentWithKey(std::string("b")), nullptr);
    EXPECT_EQ(external.GetFragmentWithKey(std::string("c")), nullptr);
    EXPECT_EQ(external.GetFragmentWithKey(std::nullopt), nullptr);
    // Five lookups are made, yet each bad entry is logged a single time. Index 1 has a key without
    // a page and index 3 a page without a key.
    EXPECT_EQ(log.Count("No key or custom fragment with index = 1"), 1u);
    EXPECT_EQ(log.Count("No key or custom fragment with index = 3"), 1u);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(external.BattleEvent(), nullptr);
}

// Ties two shipped sources together: each icon and flag named in the settings must have a sprite
// in the core sheets. A name without one would be loaded as null without stopping the program.
TEST(ClansConfig, TheShippedSettingsNameSpritesOfTheCoreAtlas) {
    const auto atlas = ShippedCoreAtlas();
    const auto json = ShippedClansConfiguration();
    const auto config = ClansConfiguration::FromJson(&json, atlas.get());
    EXPECT_EQ(config.Secret(), "");
    EXPECT_EQ(config.ServerApiVersion(), "1.0.0");
    for (const auto* icons : {&config.ProfileIcons(), &config.ClanIcons()}) {
        EXPECT_EQ(icons->Count(), 24);
        EXPECT_NE(icons->DefaultIcon().bigIcon, nullptr);
        EXPECT_NE(icons->DefaultIcon().smallIcon, nullptr);
        for (int i = 0; i < icons->Count(); ++i) {
            EXPECT_NE(icons->GetIconByIndexOrDefault(i).bigIcon, nullptr) << i;
            EXPECT_NE(icons->GetIconByIndexOrDefault(i).smallIcon, nullptr) << i;
        }
    }
    const auto& flags = config.Countries();
    EXPECT_EQ(flags.Count(), 251);
    // This check is fatal because the loop further down reads the names of these flags without
    // testing for null.
    for (int i = 0; i < flags.Count(); ++i) ASSERT_NE(flags[i], nullptr) << i;
    EXPECT_EQ(flags[0]->name, "any");
    EXPECT_EQ(flags[1]->name, "unk");
    EXPECT_EQ(flags.GetCountryIndex(std::string("any")), 0);
    EXPECT_EQ(flags.GetCountryIndex(std::string("unk")), 1);
    // Starts at 3 because the two leading flags are not in alphabetical order. The first pair
    // compared is 2 and 3, and the strict comparison also rules out duplicates.
    for (int i = 3; i < flags.Count(); ++i) EXPECT_LT(flags[i - 1]->name, flags[i]->name);
    for (const char* code : {"de", "fr", "us", "ru", "jp", "br", "zw", "ad"})
        EXPECT_NE(flags[std::string(code)], nullptr) << code;
    EXPECT_TRUE(config.ClanEvents().BattleEventEnabled());
    EXPECT_TRUE(config.ClanEvents().IsEventSupported(EventType::Battle));
    EXPECT_FALSE(config.ClanEvents().IsEventSupported(EventType::Undefined));
    EXPECT_EQ(config.MinScoreInviteRequirement(), 0);
    EXPECT_EQ(config.MaxScoreInviteRequirement(), 100000);
    EXPECT_EQ(config.StepScoreInviteRequirement(), 1000);
    // The desktop game services have no achievements or leaderboards: those cards stay off.
    EXPECT_FALSE(config.GplayEnabled());
    EXPECT_TRUE(config.AppStoreEnabled());
    EXPECT_FALSE(config.GameCenterEnabled());
    EXPECT_EQ(config.Panels().Landing(), nullptr);
    EXPECT_EQ(config.Messages().TextMessage(), nullptr);
    EXPECT_EQ(ClanErrorCodes::joinClanNoSlotsErrorCode, 10);
}

// Every flag of the picker is drawn as a flag: a picture of its own, no code written on a tile.
TEST(ClansConfig, EveryShippedFlagHasItsOwnPictureWithoutLetters) {
    const auto sheet = J(clanstest::ReadSource("assets/atlases/core/flags.sprites.json"));
    // Counted so that an empty sheet cannot pass unnoticed; the total equals the number of
    // countries in the shipped settings.
    int flags = 0;
    for (const auto& sprite : sheet["sprites"]) {
        const std::string name = sprite.is_string() ? sprite.get<std::string>() : sprite["name"].get<std::string>();
        const std::string art = clanstest::ReadSource("assets/art/core/" + name + ".svg");
        // Without this check an absent or empty drawing would pass the next one, since an empty
        // text contains no letters either.
        ASSERT_FALSE(art.empty()) << name;
        EXPECT_EQ(art.find("<text"), std::string::npos) << name << " is a letter tile";
        ++flags;
    }
    EXPECT_EQ(flags, 251);
}

// The game's money keeps one picture on the clans' pages too: the profile editor's balance and
// price show the shipped settings' icon pack, found in the core atlas.
TEST(ClansConfig, TheShippedSettingsGiveTheGamesMoneyTheCoinOfTheCoreAtlas) {
    AppSettings settings;
    std::string error;
    ASSERT_TRUE(ParseSettings(clanstest::ReadSource("assets/settings/settings.json"), settings, error)) << error;
    ASSERT_NE(settings.framework.CoreDefaults(), nullptr);
    const auto atlas = ShippedCoreAtlas();
    ClanSettingsSource source;
    // The pack comes from the general defaults of the framework and not from the clan section, so
    // the clan pages follow a change made there.
    source.hadrCurPack = settings.framework.CoreDefaults()->hardCurrencyIconPack;
    const auto full = ClanFullSettings::FromSource(source, atlas.get());
    // The checks are fatal down to the sprites, since the names are read through them afterwards.
    ASSERT_TRUE(full.hadrCurPack.has_value());
    ASSERT_NE(full.hadrCurPack->bigIcon, nullptr);
    ASSERT_NE(full.hadrCurPack->smallIcon, nullptr);
    EXPECT_EQ(full.hadrCurPack->bigIcon->name, "currency_coin_big");
    EXPECT_EQ(full.hadrCurPack->smallIcon->name, "currency_coin_small");
}

// Each part of the source is converted on its own, so a missing or mistyped value affects that
// value and leaves the others intact.
TEST(ClansConfig, FullSettingsAreBuiltFromWhatTheFeatureHandsOver) {
    const auto atlas = clanstest::AtlasOf({"soft", "hard", "score", "sub_simple"});
    ClanSettingsSource source;
    // Two values have the wrong type on purpose: the number 2 as a version gives way to the
    // default "1.0.0", and the text "yes" is not taken for true.
    source.configuration = J(R"({"secret": "s3cr3t", "serverApiVersion": 2, "gplayEnabled": "yes", "clanEvents": {"battleEventEnabled": true}})");
    source.parameters = J(R"({"server": "https://clans.example", "create_clan_cost": 10})");
    source.softCurPack = J(R"({"bigIcon": "soft", "smallIcon": "soft"})");
    // An incomplete pack is still a pack: its missing small icon is null. The score pack below is
    // null as a whole and therefore has no value at all.
    source.hadrCurPack = J(R"({"bigIcon": "hard"})");
    source.scoreIconPack = nullptr;
    source.subsSprites = J(R"({"sprites": [{"subscriptionId": "vip", "simpleSprite": "sub_simple"}]})");
    const auto full = ClanFullSettings::FromSource(source, atlas.get());
    ASSERT_NE(full.configuration, nullptr);
    EXPECT_EQ(full.configuration->Secret(), "s3cr3t");
    EXPECT_EQ(full.configuration->ServerApiVersion(), "1.0.0");  // a number is not a version text
    EXPECT_FALSE(full.configuration->GplayEnabled());
    EXPECT_TRUE(full.configuration->ClanEvents().BattleEventEnabled());
    EXPECT_EQ(full.parameters.server, "https://clans.example");
    EXPECT_EQ(full.parameters.createClanCost, 10);
    ASSERT_TRUE(full.softCurPack.has_value());
    EXPECT_EQ(full.softCurPack->smallIcon->name, "soft");
    EXPECT_EQ(full.hadrCurPack->smallIcon, nullptr);
    EXPECT_FALSE(full.scoreIconPack.has_value());
    ASSERT_NE(full.subsSprites["vip"], nullptr);
    EXPECT_EQ(full.subsSprites["vip"]->simpleSprite->name, "sub_simple");

    engine::LogCapture log;
    // An empty source without an atlas still gives a configuration object that can be queried. Its
    // absent parameters count as unusable and are logged once.
    const auto empty = ClanFullSettings::FromSource(ClanSettingsSource{}, nullptr);
    EXPECT_EQ(log.Count(ClanParams::kUnusableLog), 1u);
    EXPECT_EQ(empty.configuration->Countries().Count(), 0);
    EXPECT_EQ(empty.parameters.server, "");
}

// Reads the same texts before the framework starts, while it runs and after it is reset. Without
// the localization feature a key is returned in place of its text.
TEST(ClansConfig, ClansTextsComeFromTheLocalisationFeatureOrAreTheKeys) {
    EXPECT_EQ(ClansLocalization::Get("CLANS_DEFAULT_NICK", Modificator::ToUpper), "CLANS_DEFAULT_NICK");
    // The fallback ignores the number: the bare key comes back, without the 5.
    EXPECT_EQ(ClansLocalization::Get("PLURAL_DAYS", 5, Modificator::DontModify), "PLURAL_DAYS");

    // The text sources are held by a single shared manager, so anything an earlier test loaded has
    // to go first. They are cleared again at the end for the tests that follow.
    l10n::LocalizationManager::Instance().ClearSources();
    engine::EngineOptions options;
    options.assetsDir = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets";
    // Points the engine's data folder at the build tree, away from the source files.
    options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "clans-config";
    engine::Engine engine(options);
    fakes::ManualRoot root;
    GCConfig config;
    // The framework state is static and may have been left by an earlier test, so it is reset
    // before the start.
    DOZA::Reset();
    DOZA::InternalInit(&config, &root, [](const GCConfig&, IAppEvents&) {
        LocalizationFeatureConfig localization;
        localization.localizator = {{"type", "I2Localizator"}, {"language", "English"}};
        // The localization feature is the only one created, which is all these texts need.
        std::vector<std::unique_ptr<Feature>> list;
        list.push_back(std::make_unique<LocalizationFeature>(&localization));
        return std::make_unique<FeatureStorage>(std::move(list));
    });
    struct Text {
        const char* key;
        const char* english;
    };
    for (const auto& t : {Text{"CLANS_ERROR_SHORT_NICKNAME", "The nickname is too short"},
                          Text{"CLANS_ERROR_SHORT_CLANNAME", "The clan name is too short"},
                          Text{"CLANS_ERROR_LONG_CLANNAME", "The clan name is too long"},
                          Text{"CLANS_DEFAULT_NICK", "Player"}})
        EXPECT_EQ(ClansLocalization::Get(t.key, Modificator::DontModify), t.english);
    // The modifier acts on the translated text, so "Player" becomes "PLAYER".
    EXPECT_EQ(ClansLocalization::Get("CLANS_DEFAULT_NICK", Modificator::ToUpper), "PLAYER");
    // With the feature running, the number chooses the plural form and is written into the text.
    EXPECT_EQ(ClansLocalization::Get("PLURAL_DAYS", 5, Modificator::DontModify), "5 days");
    // The temporary name joins the translated default nickname and the player id with "#", so it
    // changes with the language.
    EXPECT_EQ(ValidateHelper::PlayerIdToTempNick("42"), "Player#42");
    DOZA::Reset();
    // After the reset the key comes back again, which shows that the text is not remembered from
    // the earlier calls.
    EXPECT_EQ(ClansLocalization::Get("CLANS_DEFAULT_NICK", Modificator::DontModify), "CLANS_DEFAULT_NICK");
    l10n::LocalizationManager::Instance().ClearSources();
}
