#include "foundation/core/InvariantNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace InvariantNumber;

TEST(InvariantNumber, FormatDoubleUsesFifteenDigitGeneralForm) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {5.0, "5"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},  // 17 digits would show 0.30000000000000004
        {1234.5, "1234.5"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {1.5e-7, "1.5E-07"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDouble(c.value), c.text) << c.text;
    EXPECT_EQ(FormatFloat(0.1f), "0.100000001490116");  // widened, not printed as float
}

TEST(InvariantNumber, FormatPatternRoundsHalfAwayOnFifteenDigits) {
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {1.2345, "0.##", "1.23"},  {1.5, "0.##", "1.5"},    {1.999, "0.##", "2"},
        {1.005, "0.##", "1.01"},   {999.6, "0.", "1000"},   {-5000, "0.", "-5000"},
        {2.5, "0.", "3"},          {-0.4, "0.", "0"},       {0.5, "0.00", "0.50"},
        {7, "00", "07"},           {1234567.891, "#,0.0", "1,234,567.9"},
        {0.004, "0.##", "0"},      {12, "0.##x", "12x"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPattern(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(InvariantNumber, FormatPatternSectionsPickBySignAndRoundedZero) {
    const struct {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {
        {5, "+#;-#;0", "+5"},       {-3, "+#;-#;0", "-3"},     {0, "+#;-#;0", "0"},
        {2.5, "+#;-#;0", "+3"},     {-2.5, "+#;-#;0", "-3"},   {0.4, "+#;-#;0", "0"},
        {-0.4, "+#;-#;0", "0"},     {-7, "0;(0)", "(7)"},      {7, "0;(0)", "7"},
        {0, "+0;;", "+0"},        {-1234.5, "#,0;-#,0.0", "-1,234.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatPattern(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(InvariantNumber, JsonIntegersStayExactAndDumpUsesTheSameForms) {
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(
        R"({"big":9007199254740993,"u":18446744073709551615,"d":0.30000000000000004,"s":"é\"","b":[true,null]})");
    EXPECT_EQ(FormatJsonValue(j["big"]), "9007199254740993");  // beyond double precision
    EXPECT_EQ(FormatJsonValue(j["u"]), "18446744073709551615");
    EXPECT_EQ(FormatJsonValue(j["d"]), "0.3");
    EXPECT_EQ(DumpJson(j), R"({"big":9007199254740993,"u":18446744073709551615,"d":0.3,"s":"é\"","b":[true,null]})");
    EXPECT_EQ(DumpJson(nlohmann::ordered_json(std::nan(""))), "null");
}

TEST(InvariantNumber, ParsersAcceptOnlyInvariantText) {
    EXPECT_EQ(ParseDouble(" 12.5 "), 12.5);
    EXPECT_EQ(ParseDouble("-1e3"), -1000.0);
    EXPECT_EQ(ParseDouble("+.5"), 0.5);
    for (const char* bad : {"", "12,5", "1.2.3", "abc", "inf", "nan", "--1", "+-1", "0x10", "1e999", "1 2"})
        EXPECT_FALSE(ParseDouble(bad).has_value()) << bad;

    EXPECT_EQ(ParseInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ParseInt64("+42"), 42);
    for (const char* bad : {"12.5", "9223372036854775808", "", "-", "+-1", "1e3"})
        EXPECT_FALSE(ParseInt64(bad).has_value()) << bad;
    EXPECT_FALSE(ParseInt32("2147483648").has_value());

    EXPECT_EQ(ParseUInt64("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    EXPECT_FALSE(ParseUInt64("-1").has_value());
    EXPECT_FALSE(ParseUInt64("18446744073709551616").has_value());
}

TEST(InvariantNumber, ConversionsSaturateAndRoundHalfToEven) {
    EXPECT_EQ(SaturateToInt64(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(SaturateToInt64(-1e300), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(SaturateToInt64(std::nan("")), 0);
    EXPECT_EQ(SaturateToInt64(-3.9), -3);
    EXPECT_EQ(SaturateToInt32(3e9), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturateToInt32(-3e9), std::numeric_limits<int32_t>::min());

    const double halves[][2] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.51, 3}};
    for (const auto& h : halves) EXPECT_EQ(RoundHalfEven(h[0]), h[1]) << h[0];
}

}  // namespace
