/*
 * Turns amounts into short texts with size suffixes and unpacks 32-bit colours, and compares both
 * with fixed results. The amount tests share one multiplier list held statically by AmountUtils,
 * so the fixture resets it after each test. The last argument of ToPrettyString picks the default
 * list even when a custom one is set.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/core/AmountUtils.h"
#include "foundation/core/ColorUtils.h"

namespace {

class AmountUtilsTest : public testing::Test {
protected:
    void TearDown() override { AmountUtils::ResetMultipliers(); }
};

TEST_F(AmountUtilsTest, DefaultSuffixTable) {
    const struct {
        double amount;
        bool truncate;
        const char* text;
    } cases[] = {
        {999, false, "999"},
        {999.6, false, "1000"},  // below 1000: rounded, never suffixed
        {-5000, false, "-5000"},
        {0, false, "0"},
        {1000, false, "1k"},
        {1234.5, false, "1.23k"},
        {1.5e6, false, "1.5M"},
        {999999, false, "1000k"},  // scaled once, then rounded by the pattern
        {1e75, false, "1000YYY"},  // scaling stops at the last entry
        {1999.7, true, "2k"},
        {1999.7, false, "2k"},
        {1004.9, true, "1k"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AmountUtils::ToPrettyString(c.amount, c.truncate, "{0:0.##}{1}", true), c.text) << c.amount;
    // With 25 entries an amount is divided by 1000 at most 24 times, which is why 1e75 stops at
    // 1000 with the last suffix.
    EXPECT_EQ(AmountUtils::DefaultMultipliers().size(), 25u);
    EXPECT_EQ(AmountUtils::ToPrettyString(2500, false, "{1} {0:0.0} {{x}}", true), "k 2.5 {x}");
    // A placeholder index with no argument stays in the text as written.
    EXPECT_EQ(AmountUtils::ToPrettyString(2500, false, "{0}{1}{2}", true), "2.5k{2}");
}

TEST_F(AmountUtilsTest, CustomListReplacesTheDefaultUnlessAskedFor) {
    AmountUtils::SetupMultipliersFromString("");  // changes nothing
    EXPECT_EQ(&AmountUtils::GetMultipliers(false), &AmountUtils::DefaultMultipliers());

    // The leading bar makes an empty first entry for amounts below 1000. Two entries remain, so
    // 5e9 is divided twice and stays at 5000.
    AmountUtils::SetupMultipliersFromString("| тыс.| млн");
    EXPECT_EQ(AmountUtils::ToPrettyString(1500, false, "{0:0.##}{1}", false), "1.5 тыс.");
    EXPECT_EQ(AmountUtils::ToPrettyString(5e9, false, "{0:0.##}{1}", false), "5000 млн");
    EXPECT_EQ(AmountUtils::ToPrettyString(1500, false, "{0:0.##}{1}", true), "1.5k");

    // A single entry (the key itself) never scales.
    AmountUtils::SetupMultipliersFromString("MULTIPLIERS");
    EXPECT_EQ(AmountUtils::ToPrettyString(123456, false, "{0:0.##}{1}", false), "123456MULTIPLIERS");
}

TEST_F(AmountUtilsTest, NonFiniteAmountsDoNotLoopOrCrash) {
    EXPECT_EQ(AmountUtils::ToPrettyString(std::nan(""), false, "{0:0.##}{1}", true), "NaN");
    EXPECT_EQ(AmountUtils::ToPrettyString(INFINITY, false, "{0:0.##}{1}", true), "InfinityYYY");
}

TEST(ColorUtils, FromHexTakesRedFromTheHighestByte) {
    // The bytes are 0x21 = 33, 0x96 = 150, 0xEF = 239 and 0xFF = 255, each divided by 255.
    const auto c = ColorUtils::FromHex(0x2196EFFFu);
    EXPECT_FLOAT_EQ(c.r, 33.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.g, 150.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.b, 239.0f / 255.0f);
    EXPECT_FLOAT_EQ(c.a, 1.0f);
    EXPECT_EQ(ColorUtils::FromHex(0x00000000u), (engine::Color{0, 0, 0, 0}));
}

}  // namespace
