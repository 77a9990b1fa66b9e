/*
 * Checks how settings text becomes an AppSettings: sections under "framework" turn into typed
 * objects, while "app" stays plain JSON. A section that is missing gives a null pointer, and a
 * member missing from a present section keeps its default. Bad input makes ParseSettings return
 * false with a message that names the member. The last test loads the settings file from the
 * source tree.
 */
#include <gtest/gtest.h>

#include "framework/core/Settings.h"

namespace {

TEST(Settings, ReadsPresentSectionsAndLeavesMissingOnesAbsent) {
    AppSettings settings;
    std::string error;
    ASSERT_TRUE(ParseSettings(R"({"framework": {
        "chronometer": {"enabled": false, "timeModuleParams": {"url": "http://127.0.0.1:1/api/gettime",
                        "workWithoutInternet": false}},
        "ovraFiles": {"defaultAssets": ["defaults/core_defaults.json", null]},
        "korvelGames": {"androidUrl": "u"},
        "referals": {"secret": "s", "answerWord": "w"}},
        "app": {"headlessStartupRetries": 1}})",
                              settings, error))
        << error;
    const GCConfig& c = settings.framework;
    ASSERT_NE(c.Chronometer(), nullptr);
    EXPECT_FALSE(c.Chronometer()->Enabled());
    EXPECT_EQ(c.Chronometer()->timeModuleParams.url, "http://127.0.0.1:1/api/gettime");
    EXPECT_FALSE(c.Chronometer()->timeModuleParams.workWithoutInternet);
    EXPECT_EQ(c.Chronometer()->timeModuleParams.maxOfflineTime, 172800);  // default kept
    ASSERT_EQ(c.OvraFiles()->defaultAssets.size(), 2u);
    // The name is the path without its folder and extension: "defaults/core_defaults.json" gives
    // "core_defaults".
    EXPECT_EQ(c.OvraFiles()->defaultAssets[0]->name, "core_defaults");
    // A null in the list becomes an empty optional and keeps its place, so the list still has two
    // entries.
    EXPECT_FALSE(c.OvraFiles()->defaultAssets[1].has_value());
    EXPECT_EQ(c.OvraFiles()->nameOfFolderForEncryptionFiles, "_OVRAEnycryptFiles");
    // The section is present but does not give a timeout, so this is the default.
    EXPECT_EQ(c.KorvelGames()->TimeoutLoadIcon(), 5);
    EXPECT_EQ(c.Referals()->secret, "s");
    EXPECT_EQ(c.Referals()->answerWord, "w");
    EXPECT_EQ(c.Analytics(), nullptr);
    EXPECT_EQ(c.Save(), nullptr);
    // Present is not enough: the section was read, but its "enabled" is false.
    EXPECT_FALSE(IsPresentAndEnabled(c.chronometer));
    EXPECT_EQ(settings.app["headlessStartupRetries"], 1);
}

TEST(Settings, ABadFileIsAClearFailure) {
    struct Case {
        const char* text;
        const char* error;
    };
    // The expected paths start below "framework". The numeric cases lie just outside their fields:
    // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, -2147483649 is one below the smallest
    // 32-bit value, and 18446744073709551615 is 2^64 - 1, which would turn into -1 as a signed
    // 64-bit number.
    const Case cases[] = {
        {"not json", "the settings are not a JSON object"},
        {"[1]", "the settings are not a JSON object"},
        {R"({"framework": {"save": {"salt": 5}}})", "settings member 'save.salt' must be a text"},
        {R"({"framework": {"save": {"integrityConstant": 32}}})", "settings member 'save.integrityConstant' must be a text"},
        {R"({"framework": {"chronometer": {"timeModuleParams": {"maxOfflineTime": "x"}}}})",
         "settings member 'chronometer.timeModuleParams.maxOfflineTime' must be a whole number"},
        {R"({"framework": {"ads": []}})", "settings member 'ads' must be an object"},
        {R"({"app": 3})", "settings member 'app' must be an object"},
        {R"({"framework": {"rate": {"openRateMinStars": 4294967297}}})",
         "settings member 'rate.openRateMinStars' must be a whole number that fits its field"},
        {R"({"framework": {"rate": {"defaultStars": -2147483649}}})",
         "settings member 'rate.defaultStars' must be a whole number that fits its field"},
        {R"({"framework": {"chronometer": {"timeModuleParams": {"maxOfflineTime": 18446744073709551615}}}})",
         "settings member 'chronometer.timeModuleParams.maxOfflineTime' must be a whole number that fits its field"},
    };
    for (const auto& c : cases) {
        AppSettings settings;
        std::string error;
        EXPECT_FALSE(ParseSettings(c.text, settings, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // The brackets are balanced, so only the depth is wrong: 100000 levels against a limit of 256.
    // Handling such a text by recursion could exhaust the stack, so it has to be refused with an
    // ordinary error.
    const std::string deep = R"({"app": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    AppSettings settings;
    std::string error;
    EXPECT_FALSE(ParseSettings(deep, settings, error));
    EXPECT_EQ(error, "the settings are nested deeper than 256 levels");
}

TEST(Settings, TheConfigurationArchivesLimitIsAWholeNumberWithADefault) {
    // An empty section gives the default of 64 * 1024 * 1024 = 67108864 bytes, and a number in the
    // file replaces it.
    const struct {
        const char* text;
        int64_t limit;
    } cases[] = {{R"({"framework": {"ovra": {"ovraConfiguration": {}}}})", 64ll * 1024 * 1024},
                 {R"({"framework": {"ovra": {"ovraConfiguration": {"maxArchiveBytes": 1000}}}})", 1000}};
    for (const auto& c : cases) {
        AppSettings settings;
        std::string error;
        ASSERT_TRUE(ParseSettings(c.text, settings, error)) << error;
        ASSERT_NE(settings.framework.Ovra(), nullptr);
        EXPECT_EQ(settings.framework.Ovra()->ovraConfiguration.maxArchiveBytes, c.limit) << c.text;
    }
    AppSettings settings;
    std::string error;
    EXPECT_FALSE(ParseSettings(R"({"framework": {"ovra": {"ovraConfiguration": {"maxArchiveBytes": "big"}}}})", settings, error));
    // Searches for the end of the member path and the reason only, so the sections in front of it
    // are not pinned here.
    EXPECT_NE(error.find("maxArchiveBytes' must be a whole number"), std::string::npos) << error;
}

TEST(Settings, TheShippedFileLoads) {
    AppSettings settings;
    std::string error;
    // The path is built from the source directory that the build defines, so the test does not
    // depend on the working directory.
    ASSERT_TRUE(LoadSettingsFile(std::string(DELVMAR_SOURCE_DIR) + "/assets/settings/settings.json", settings, error))
        << error;
    EXPECT_TRUE(IsPresentAndEnabled(settings.framework.chronometer));
    // Only the presence of the key is checked, and below only the length of the constant, so
    // either value can change without touching this test.
    EXPECT_TRUE(settings.framework.Ovra()->ovraConfiguration.apiKey.has_value());
    ASSERT_NE(settings.framework.Save(), nullptr);
    EXPECT_EQ(settings.framework.Save()->integrityConstant.size(), 32u);
}

}  // namespace
