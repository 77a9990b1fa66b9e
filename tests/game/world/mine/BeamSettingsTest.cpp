/*
 * Feeds BeamSettings::FromText one section that mixes good and bad values, then texts with no
 * usable section, and checks that a bad value falls back to its own default without spoiling its
 * neighbours.
 */
#include "game/world/mine/BeamSettings.h"

#include <gtest/gtest.h>

namespace {

using Korvel::Delvmar::BeamSettings;

TEST(BeamSettingsTest, ReadsTheSectionAndKeepsDefaultsForBadValues) {
    std::string warning;
    const auto s = BeamSettings::FromText(
        R"({"beams": {"beamThickness": 90, "digAfterBeamCrash": 0, "advBeamEndSpeed": "fast",
                      "bigBeamSpawnPos": [1, 2, 3], "smallBeamSpawnPos": [1, 2]}})",
        &warning);
    EXPECT_FLOAT_EQ(s.beamThickness, 90.0f);
    EXPECT_FLOAT_EQ(s.digAfterBeamCrash, 40.0f);
    EXPECT_FLOAT_EQ(s.advBeamEndSpeed, 60.0f);
    EXPECT_FLOAT_EQ(s.bigBeamSpawnPos.y, 2.0f);
    // Two numbers are too few for a position, so the whole default stays: y is -300, not the 2
    // given.
    EXPECT_FLOAT_EQ(s.smallBeamSpawnPos.y, -300.0f);
    for (const char* key : {"digAfterBeamCrash", "advBeamEndSpeed", "smallBeamSpawnPos"})
        EXPECT_NE(warning.find(key), std::string::npos) << key;
    for (const char* text : {"", "[", "{\"beams\": 3}", "{}"}) {
        const auto d = BeamSettings::FromText(text);
        EXPECT_FLOAT_EQ(d.beamThickness, 120.0f) << text;
    }
}

}  // namespace
