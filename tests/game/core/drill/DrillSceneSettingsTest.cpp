/*
 * Reads the drill's scene settings from JSON text, once from the shipped file and once from
 * damaged samples. The shipped text has to give the expected values with no problem reported. A
 * damaged value has to be reported while the default stays in its place.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/drill/DrillSceneSettings.h"

namespace {

using Korvel::Delvmar::Drill::DrillSceneSettings;

std::string ShippedScene() {
    // DELVMAR_SOURCE_DIR has to be defined by the build. A file that cannot be opened gives an
    // empty text here and raises no error.
    std::ifstream in(std::filesystem::path(DELVMAR_SOURCE_DIR) / "assets" / "settings" / "main_scene.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DrillSceneSettings, TheShippedValuesReadCleanAndEverySetInEndsInsideTheSwapsWait) {
    std::vector<std::string> problems;
    const auto s = DrillSceneSettings::Read(ShippedScene(), &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_FLOAT_EQ(s.tapScale, 1.05f);
    EXPECT_EQ(s.tapColor, (engine::Color{1.0f, 0.85f, 0.5f, 1.0f}));
    EXPECT_FLOAT_EQ(s.tapTime, 0.1f);
    EXPECT_FLOAT_EQ(s.powerAnimationScale, 1.5f);
    EXPECT_FLOAT_EQ(s.usualAnimationScale, 0.5f);
    EXPECT_FLOAT_EQ(s.makeOutClip, 0.8f);
    EXPECT_FLOAT_EQ(s.setClip, 1.2f);
    EXPECT_FLOAT_EQ(s.setEffectTime, 0.6f);
    // The take-out and set-in last 0.8 + 1.2 = 2.0 s together, inside the limit of 4.5.
    EXPECT_LE(s.makeOutClip + s.setClip, 4.5f);
    EXPECT_EQ(DrillSceneSettings::Name(s.boerSprite, 12), "drill_boer_12");
}

TEST(DrillSceneSettings, DamagedValuesKeepTheirDefaultsAndAreReported) {
    // Problems are counted per value: the fourth row has a text for a number, a negative time and
    // a colour channel of 2, which makes 3. In the sixth row the effect would outlast its clip,
    // 0.9 against 0.5, which is one problem; the loop also checks that the values read keep the
    // effect within the clip.
    const struct {
        const char* text;
        size_t problems;
    } cases[] = {
        {"", 1},
        {"[1]", 1},
        {R"({"drill": 3})", 1},
        {R"({"drill": {"tapScale": "big", "tapTime": -1, "tapColor": [1, 2, 0, 1]}})", 3},
        {R"({"drill": {"tapColor": [1, 1, 1]}})", 1},
        {R"({"drill": {"clips": {"HullSet": 0.5, "HullSetEffect": 0.9}}})", 1},
        {R"({"drill": {"clips": [], "picture": {"boerSprite": ""}}})", 2},
        {R"({"other": true})", 0},
    };
    const DrillSceneSettings defaults;
    for (const auto& c : cases) {
        std::vector<std::string> problems;
        const auto s = DrillSceneSettings::Read(c.text, &problems);
        EXPECT_EQ(problems.size(), c.problems) << c.text;
        EXPECT_FLOAT_EQ(s.tapScale, defaults.tapScale) << c.text;
        EXPECT_EQ(s.tapColor, defaults.tapColor) << c.text;
        EXPECT_EQ(s.boerSprite, defaults.boerSprite) << c.text;
        EXPECT_LE(s.setEffectTime, s.setClip) << c.text;
    }
}

}  // namespace
