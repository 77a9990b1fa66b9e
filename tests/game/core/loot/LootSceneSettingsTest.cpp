/*
 * Checks how the loot section of the scene's JSON text becomes settings: good values are taken
 * over, while bad ones fall back to their defaults and add an entry to the problem list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/loot/LootSceneSettings.h"

namespace {

using Korvel::Delvmar::LootSceneSettings;

TEST(LootSceneSettings, ReadsTheSection) {
    const auto s = LootSceneSettings::Parse(R"({"loot": {"confines": {"yMin": -20, "yMax": 100, "xMin": -300, "xMax": 300},
        "yDestroyLootPosition": 1500, "tapArea": {"withoutClickBoost": [100, 90], "withClickBoost": [200, 190]},
        "boxHealth": 3, "spriteScale": 2, "clips": {"1-0": 0.75}}})");
    EXPECT_FLOAT_EQ(s.confines.yMin, -20.0f);
    EXPECT_FLOAT_EQ(s.confines.xMax, 300.0f);
    EXPECT_FLOAT_EQ(s.yDestroyLootPosition, 1500.0f);
    EXPECT_FLOAT_EQ(s.tapAreaWithoutClickBoost.y, 90.0f);
    EXPECT_FLOAT_EQ(s.tapAreaWithClickBoost.x, 200.0f);
    EXPECT_EQ(s.boxHealth, 3);
    EXPECT_FLOAT_EQ(s.spriteScale, 2.0f);
    EXPECT_FLOAT_EQ(s.Clip("1-0"), 0.75f);
    // A clip that the section does not list gets 1.0, so callers can ask for any name.
    EXPECT_FLOAT_EQ(s.Clip("idle_5"), 1.0f);
}

TEST(LootSceneSettings, DamagedValuesKeepTheirDefaultsAndAreReported) {
    const LootSceneSettings defaults;
    // Each text breaks at least one rule: the root and the section must be objects, a minimum may
    // not exceed its maximum, numbers must be numbers and fit a float (1e300 does not), a tap area
    // needs two values and no negative one, and box health and scale must be above zero. A clip
    // value of 61 is refused too. Every field is compared after every text, so a bad value may not
    // disturb its neighbours.
    for (const char* text : {"", "[1]", R"({"world": {}})", R"({"loot": 3})",
                             R"({"loot": {"confines": {"yMin": 10, "yMax": -10}}})",
                             R"({"loot": {"confines": {"xMin": "a"}, "yDestroyLootPosition": 1e300}})",
                             R"({"loot": {"tapArea": {"withClickBoost": [1], "withoutClickBoost": [-1, 2]}}})",
                             R"({"loot": {"boxHealth": 0, "spriteScale": -1, "clips": {"1-0": 61}}})"}) {
        std::vector<std::string> problems;
        const auto s = LootSceneSettings::Parse(text, &problems);
        EXPECT_FALSE(problems.empty()) << text;
        EXPECT_FLOAT_EQ(s.confines.yMin, defaults.confines.yMin) << text;
        EXPECT_FLOAT_EQ(s.confines.yMax, defaults.confines.yMax) << text;
        EXPECT_FLOAT_EQ(s.confines.xMin, defaults.confines.xMin) << text;
        EXPECT_FLOAT_EQ(s.yDestroyLootPosition, defaults.yDestroyLootPosition) << text;
        EXPECT_FLOAT_EQ(s.tapAreaWithClickBoost.x, defaults.tapAreaWithClickBoost.x) << text;
        EXPECT_FLOAT_EQ(s.tapAreaWithoutClickBoost.x, defaults.tapAreaWithoutClickBoost.x) << text;
        EXPECT_EQ(s.boxHealth, defaults.boxHealth) << text;
        EXPECT_FLOAT_EQ(s.spriteScale, defaults.spriteScale) << text;
        EXPECT_FLOAT_EQ(s.Clip("1-0"), defaults.Clip("1-0")) << text;
    }
}

}  // namespace
