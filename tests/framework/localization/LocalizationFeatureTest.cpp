/*
 * Looks up texts through LocalizationFeature and I2Localizator and checks what comes back for
 * counts, letter case, languages and missing keys. The feature hands each lookup to its localiser,
 * which reads the terms from the sources held by LocalizationManager and writes the result to a
 * hidden text object. That manager is one instance for the whole process, so the fixture clears
 * its sources before and after each test. A source has to be added before a table can be imported
 * into it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "foundation/core/AmountUtils.h"
#include "framework/core/FeaturesInitData.h"
#include "framework/localization/I2Localizator.h"
#include "framework/localization/LocalizationFeature.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Scene.h"

namespace {

// HELLO and COINS have a Russian text; the other three leave that cell empty to exercise the
// fallback. Fields with commas are quoted, and a doubled quote inside them stands for one. The
// bracketed code in a header lets "ru" name the same column as "Russian".
const char* kTable =
    "Key,Type,Desc,English [en],Russian [ru]\n"
    "HELLO,Text,,Hello,Привет\n"
    "COINS,Text,,\"{[0]} coins, collected\",{[0]} монет\n"
    "THREE,Text,,\"{[0]}, {[1]} and {[2]}\",\n"
    "QUOTED,Text,\"a note, with a comma\",\"Say \"\"hi\"\", friend\",\n"
    "MIXED,Text,,hello wORLD,\n";

class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Also drops sources left behind by tests outside this fixture.
        l10n::LocalizationManager::Instance().ClearSources();
        engine::EngineOptions options;
        // The real assets folder, which the test of the built-in table needs.
        options.assetsDir = std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets";
        options.dataDir = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "localization";
        engine_ = std::make_unique<engine::Engine>(options);
    }
    void TearDown() override {
        engine_.reset();
        l10n::LocalizationManager::Instance().ClearSources();
    }
    // A localiser whose table is the CSV above (no built-in tables).
    std::shared_ptr<I2Localizator> WithTable() {
        I2LocalizatorSettings settings;
        // An empty folder name keeps the built-in tables out, so the lookups see just the terms
        // imported here.
        settings.tablesFolder.clear();
        auto loc = std::make_shared<I2Localizator>(settings);
        // ImportTable fills an existing source and fails when there is none, so this must come
        // first.
        l10n::LocalizationManager::Instance().AddSource(std::make_shared<l10n::LanguageSource>());
        EXPECT_TRUE(loc->ImportTable(kTable));
        return loc;
    }
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(LocalizationTest, WithoutALocalizatorEveryLookupReturnsTheKeyUnchanged) {
    // The cast picks the constructor that takes a configuration; a bare nullptr would fit the one
    // that takes a localiser as well.
    LocalizationFeature feature(static_cast<const LocalizationFeatureConfig*>(nullptr));
    LocalizationFeatureConfig emptyConfig;
    LocalizationFeature configured(&emptyConfig);
    for (const auto* f : {&feature, &configured}) {
        EXPECT_EQ(f->GetLocalizator(), nullptr);
        EXPECT_EQ(f->Get("DOZA_INIT_ERROR_TITLE", Modificator::ToUpper), "DOZA_INIT_ERROR_TITLE");
        // Neither the modifier nor the language touches a key that is returned for want of a
        // localiser.
        EXPECT_EQ(f->Get("mixed_Case key", Modificator::ToLower, "Russian"), "mixed_Case key");
        EXPECT_EQ(f->Get("PLURAL_DAYS", 5, Modificator::ToTitle), "PLURAL_DAYS");
    }
    bool succeeded = false;
    feature.Initialize({}, [&] { succeeded = true; }, nullptr);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(feature.InitState(), InitializeState::Initialized);
}

TEST_F(LocalizationTest, CountsFillTheNumberedParametersAndNeverLeakIntoALaterCall) {
    auto loc = WithTable();
    LocalizationFeature feature(loc);
    EXPECT_EQ(feature.Get("COINS", 5), "5 coins, collected");
    EXPECT_EQ(feature.Get("COINS", -12), "-12 coins, collected");
    EXPECT_EQ(loc->Get("THREE", 1, 2, 3, Modificator::DontModify, std::nullopt), "1, 2 and 3");
    EXPECT_EQ(loc->Get("THREE", "a", "b", "c", Modificator::DontModify, std::nullopt), "a, b and c");
    // A later call with fewer parameters shows no value of the call before.
    EXPECT_EQ(loc->Get("THREE", "x", Modificator::DontModify, std::nullopt), "x, {[1]} and {[2]}");
    // With no values given, the placeholders stay as the table has them. If values from the
    // previous call were kept, "x" would show up here.
    EXPECT_EQ(loc->Get("THREE", Modificator::DontModify, std::nullopt), "{[0]}, {[1]} and {[2]}");
    EXPECT_EQ(feature.Get("COINS"), "{[0]} coins, collected");
}

TEST_F(LocalizationTest, ModifiersAndValuesOutsideTheFiveLeaveTheTableCase) {
    auto loc = WithTable();
    // Plain integers, cast below, so that values outside the enumeration can be passed. 3 raises
    // only the first letter and keeps the rest ("Hello wORLD"), 4 recases every word ("Hello
    // World"), and 7 and -1 act like 0.
    const struct {
        int32_t modificator;
        const char* expected;
    } cases[] = {{0, "hello wORLD"}, {1, "HELLO WORLD"}, {2, "hello world"}, {3, "Hello wORLD"},
                 {4, "Hello World"}, {7, "hello wORLD"}, {-1, "hello wORLD"}};
    for (const auto& c : cases)
        EXPECT_EQ(loc->Get("MIXED", static_cast<Modificator>(c.modificator), std::nullopt), c.expected)
            << c.modificator;
}

TEST_F(LocalizationTest, ANamedLanguageIsUsedForThatCallOnly) {
    auto loc = WithTable();
    auto& manager = l10n::LocalizationManager::Instance();
    // English, the first language column of the table, is current without being chosen.
    EXPECT_EQ(manager.CurrentLanguage(), "English");
    EXPECT_EQ(loc->Get("HELLO", Modificator::DontModify, "Russian"), "Привет");
    EXPECT_EQ(manager.CurrentLanguage(), "English");
    // The language is given by its code, and upper-casing must handle Cyrillic letters too, not
    // just ASCII ones.
    EXPECT_EQ(loc->Get("COINS", 3, Modificator::ToUpper, "ru"), "3 МОНЕТ");
    EXPECT_EQ(manager.CurrentLanguage(), "English");
    EXPECT_EQ(loc->Get("HELLO", Modificator::DontModify, std::nullopt), "Hello");
    // An empty cell falls back to a language that has the text; an unknown language keeps the current.
    EXPECT_EQ(loc->Get("MIXED", Modificator::DontModify, "Russian"), "hello wORLD");
    EXPECT_EQ(loc->Get("HELLO", Modificator::DontModify, "Klingon"), "Hello");
    EXPECT_EQ(manager.CurrentLanguage(), "English");
}

TEST_F(LocalizationTest, CsvImportKeepsQuotesAndCommasInsideFieldsAndReplacesTerms) {
    auto loc = WithTable();
    EXPECT_EQ(loc->Get("QUOTED", Modificator::DontModify, std::nullopt), "Say \"hi\", friend");
    EXPECT_EQ(loc->Get("COINS", 1, Modificator::DontModify, std::nullopt), "1 coins, collected");
    // A remote table replaces the terms it has and keeps the others.
    struct Files {
        std::string TextByName(const std::string& name) const {
            return name == "localization.csv" ? "Key,English\nHELLO,\"Hi, again\"\n" : std::string();
        }
    } files;
    // This table has no Type or Desc column and no language code in its header, and its English
    // column still joins the existing one.
    EXPECT_TRUE(loc->ValidateLocalization(files));
    EXPECT_EQ(loc->Get("HELLO", Modificator::DontModify, std::nullopt), "Hi, again");
    EXPECT_EQ(loc->Get("QUOTED", Modificator::DontModify, std::nullopt), "Say \"hi\", friend");
    // A table that does not parse changes nothing and is reported.
    engine::LogCapture log;
    // The quoted field is never closed, so the whole table is refused and HELLO keeps its earlier
    // text.
    EXPECT_FALSE(loc->ImportTable("Key,English\nHELLO,\"open"));
    EXPECT_TRUE(log.Contains("not imported"));
    EXPECT_EQ(loc->Get("HELLO", Modificator::DontModify, std::nullopt), "Hi, again");
}

TEST_F(LocalizationTest, MissingKeysShowTheKeyAndAMissingSourceIsAFailureNotACrash) {
    I2LocalizatorSettings settings;
    settings.tablesFolder.clear();
    I2Localizator loc(settings);
    engine::LogCapture log;
    // The table itself is well formed; the import fails only because no source has been added.
    EXPECT_FALSE(loc.ImportTable("Key,English\nA,b\n"));
    EXPECT_TRUE(log.Contains("No language source"));
    // The key comes back as written: ToLower applies to found texts, not to a key shown in place
    // of one.
    EXPECT_EQ(loc.Get("NOPE", Modificator::ToLower, std::nullopt), "NOPE");
    auto withTable = WithTable();
    EXPECT_EQ(withTable->Get("NOPE", 4, Modificator::DontModify, std::nullopt), "NOPE");
    // An earlier call's text is not returned for a missing key.
    EXPECT_EQ(withTable->Get("HELLO", Modificator::DontModify, std::nullopt), "Hello");
    EXPECT_EQ(withTable->Get("NOPE", Modificator::DontModify, std::nullopt), "NOPE");
}

TEST_F(LocalizationTest, TheHiddenObjectIsMadeOnceAndKeptAcrossSceneLoads) {
    auto loc = WithTable();
    // The hidden object is made by a lookup, so one is needed before asking for it.
    loc->Get("HELLO", Modificator::DontModify, std::nullopt);
    auto* go = loc->HiddenObject();
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->Name(), "~~I2Localizator");
    // Living in the persistent scene keeps the object from being destroyed when another scene is
    // loaded.
    EXPECT_TRUE(go->GetScene()->IsPersistent());
    auto* text = go->GetComponent<ui::Text>();
    ASSERT_NE(text, nullptr);
    // Zero alpha keeps the text from being seen, though it holds the latest result.
    EXPECT_EQ(text->GetColor().a, 0.0f);
    loc->Get("COINS", 2, Modificator::DontModify, std::nullopt);
    EXPECT_EQ(loc->HiddenObject(), go);
    EXPECT_EQ(text->GetText(), "2 coins, collected");
    // Destroyed from outside: the next lookup must notice this and make a new object instead of
    // using the old pointer.
    engine::DestroyImmediate(go);
    EXPECT_EQ(loc->Get("HELLO", Modificator::DontModify, std::nullopt), "Hello");
    EXPECT_NE(loc->HiddenObject(), nullptr);
}

TEST_F(LocalizationTest, TheBuiltInEnglishTableHasEveryFrameworkKey) {
    LocalizationFeatureConfig config;
    // The localiser is chosen by its type name, and with no tables folder given it loads the
    // built-in tables.
    config.localizator = {{"type", "I2Localizator"}, {"language", "English"}};
    LocalizationFeature feature(&config);
    ASSERT_NE(feature.GetLocalizator(), nullptr);
    for (const char* key :
         {"DOZA_INIT_ERROR_TITLE", "DOZA_INIT_ERROR_DESC", "DOZA_INIT_ERROR_LOCAL_DESC", "DOZA_INIT_ERROR_BTN", "DOZA_EXIT_HEADER",
          "DOZA_EXIT_MESSAGE", "DOZA_EXIT_CONFIRM", "CANCEL", "DOZA_WRONG_ACCOUNT_ALERT_HEADER",
          "DOZA_WRONG_ACCOUNT_ALERT_MESSAGE", "DOZA_WRONG_ACCOUNT_ALERT_ACTION", "DOZA_WRONG_ACCOUNT_ALERT_CLOSE",
          "DOZA_GDPR_SIGN_UP_ERROR", "JUST_NOW"}) {
        const std::string text = feature.Get(key);
        EXPECT_FALSE(text.empty()) << key;
        // A missing key would come back as itself, so a text that differs from the key proves that
        // the table has it.
        EXPECT_NE(text, key);
    }
    // The count picks the plural form as well as filling the number: 1 gives "day", 5 gives
    // "days".
    EXPECT_EQ(feature.Get("PLURAL_DAYS", 1), "1 day");
    EXPECT_EQ(feature.Get("PLURAL_DAYS", 5), "5 days");
    // The suffix list is the default one, so installing it changes no amount text.
    std::string joined;
    for (size_t i = 0; i < AmountUtils::DefaultMultipliers().size(); ++i)
        joined += (i ? "|" : "") + AmountUtils::DefaultMultipliers()[i];
    // The table stores the suffixes as one text with "|" between them, so the default list is
    // joined the same way to compare.
    EXPECT_EQ(feature.Get("MULTIPLIERS"), joined);
    EXPECT_EQ(feature.Get("NOT_A_KEY"), "NOT_A_KEY");
}

TEST_F(LocalizationTest, ADamagedBuiltInTableIsSkippedWithAWarningAndTheOthersLoad) {
    const auto folder = std::filesystem::path(DELVMAR_BINARY_DIR) / "test-tmp" / "localization-tables";
    // Removes what an earlier run left, so the number of loaded tables depends only on the entries
    // made here.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "nested.csv");  // a folder, not a table
    {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // fully written before they are loaded.
        std::ofstream(folder / "a_broken.csv") << "Key,English\nBROKEN,\"never closed\n";
        std::ofstream(folder / "b_good.csv") << "Key,English\nGOOD,\"Fine, thanks\"\n";
    }
    engine::LogCapture log;
    // The result counts loaded tables: b_good.csv alone, since the broken one is skipped and the
    // folder named like a table is ignored.
    EXPECT_EQ(I2Localizator::LoadTablesFolder(folder), 1);
    EXPECT_TRUE(log.Contains("a_broken.csv"));
    EXPECT_EQ(I2Localizator::LoadTablesFolder(folder), 0);  // the package has its source already
    I2LocalizatorSettings settings;
    settings.tablesFolder.clear();
    I2Localizator loc(settings);
    // This localiser loads no tables itself. It finds GOOD because the folder's terms sit in the
    // shared manager.
    EXPECT_EQ(loc.Get("GOOD", Modificator::DontModify, std::nullopt), "Fine, thanks");
    EXPECT_EQ(loc.Get("BROKEN", Modificator::DontModify, std::nullopt), "BROKEN");
    // Without this, the 0 below could come from the source that is already present rather than
    // from the missing folder.
    l10n::LocalizationManager::Instance().ClearSources();
    EXPECT_EQ(I2Localizator::LoadTablesFolder(folder / "missing"), 0);
}

}  // namespace
