/*
 * Turns numbers and JSON values into text and back in one fixed form, and pins that form down with
 * tables. FormatDouble sets the general form, and the JSON functions reuse it for floating values
 * while integers keep all their digits. FormatPattern follows its own layout and rounding rules.
 * String quoting is compared with nlohmann's own output, which serves as the reference. Parsers
 * return an empty optional for text they refuse, and the saturating conversions clamp.
 */
#include "foundation/core/InvariantNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace InvariantNumber;

TEST(InvariantNumber, FormatDoubleUsesFifteenDigitGeneralForm) {
    // Exponent form starts at 1E+15 and below 0.0001, with at least two exponent digits. Negative
    // zero loses its sign.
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
    // Rounding works on the 15-digit decimal form, not on the binary value. 1.005 is stored
    // slightly below 1.005, yet its 15 digits read 1.00500000000000, so two decimals give 1.01. A
    // value that rounds to zero drops its minus sign, as -0.4 shows.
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
    // Sections are split by semicolons into positive, negative and zero. The choice looks at the
    // rounded value: 0.4 under "+#" rounds to 0 and moves to the third section. The negative
    // section gets no automatic minus, hence "(7)" for -7. An empty zero section falls back to the
    // first one, so 0 under "+0;;" gives "+0".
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
    // 9007199254740993 is 2^53 + 1; a trip through double would turn it into 9007199254740992. The
    // second number is above the int64_t range and needs the unsigned type.
    nlohmann::ordered_json j = nlohmann::ordered_json::parse(
        R"({"big":9007199254740993,"u":18446744073709551615,"d":0.30000000000000004,"s":"é\"","b":[true,null]})");
    EXPECT_EQ(FormatJsonValue(j["big"]), "9007199254740993");  // beyond double precision
    EXPECT_EQ(FormatJsonValue(j["u"]), "18446744073709551615");
    EXPECT_EQ(FormatJsonValue(j["d"]), "0.3");
    EXPECT_EQ(DumpJson(j), R"({"big":9007199254740993,"u":18446744073709551615,"d":0.3,"s":"é\"","b":[true,null]})");
    // JSON has no text for NaN or infinity, so both are written as null.
    EXPECT_EQ(DumpJson(nlohmann::ordered_json(std::nan(""))), "null");
}

// Texts are quoted byte for byte as nlohmann writes them (no ASCII escaping, broken UTF-8
// replaced), in values and in keys alike: stored saves and their tags depend on it.
TEST(InvariantNumber, DumpQuotesTextsExactlyAsNlohmann) {
    // Compact output, no ASCII escaping, and the replace handler: with its default handler
    // nlohmann throws on broken UTF-8.
    const auto nlohmannText = [](const nlohmann::ordered_json& value) {
        return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    };
    // The explicit length of 8 keeps the zero byte and what follows it. The broken samples include
    // cut-off sequences, bytes that cannot start a character, an encoded surrogate and an overlong
    // slash.
    std::vector<std::string> texts = {
        "", "plain", "quote \" and back\\slash", "\b\f\n\r\t", std::string("nul\0byte", 8), "\x01\x1f\x7f",
        "/slash/", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "broken \xc3 end", "\xff\xfe", "\xe2\x82",
        "\xed\xa0\x80 surrogate", "\xc0\xaf overlong", "mixed \"\xc3\xa9\"\n"};
    for (int c = 0; c < 0x20; ++c) texts.push_back(std::string("c") + static_cast<char>(c));
    // Random bytes, mostly ASCII with some of every kind, from a fixed seed.
    std::mt19937 random(57);
    for (int i = 0; i < 500; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int k = 0; k < length; ++k) {
            const uint32_t roll = random() % 10;
            // About six in ten bytes are printable ASCII (0x20 to 0x7E), two are control
            // characters and two are 0x80 or above, which rarely form valid UTF-8.
            text.push_back(static_cast<char>(roll < 6 ? 0x20 + random() % 0x5F : roll < 8 ? random() % 0x20 : 0x80 + random() % 0x80));
        }
        texts.push_back(text);
    }
    for (const auto& text : texts) {
        SCOPED_TRACE(::testing::PrintToString(text));
        EXPECT_EQ(DumpJson(nlohmann::ordered_json(text)), nlohmannText(nlohmann::ordered_json(text)));
        // The same text serves as key and value, since keys are quoted on their own path through
        // an object.
        const nlohmann::ordered_json object = {{text, text}};
        EXPECT_EQ(DumpJson(object), nlohmannText(object));
        std::string appended = "[";
        AppendJsonString(text, appended);
        EXPECT_EQ(appended, "[" + nlohmannText(nlohmann::ordered_json(text)));
    }
}

// Appending adds to what the buffer holds; numbers keep their invariant forms on the way.
TEST(InvariantNumber, AppendJsonAddsTheSameTextAsDump) {
    const nlohmann::ordered_json value = nlohmann::ordered_json::parse(
        R"({"f":0.1,"e":1e15,"s":1e-5,"n":-2.5,"z":-0.0,"i":-9223372036854775808,"u":18446744073709551615,)"
        R"("a":[[],{},"",false],"o":{"k":{"k":[1]}}})");
    std::string out = "prefix";
    AppendJson(value, out);
    EXPECT_EQ(out, "prefix" + DumpJson(value));
    // The stored type decides the form, not the size: 1e15 is parsed as a floating value and comes
    // out as 1E+15, while the 20-digit integer stays whole.
    EXPECT_EQ(DumpJson(value), R"({"f":0.1,"e":1E+15,"s":1E-05,"n":-2.5,"z":0,"i":-9223372036854775808,)"
                               R"("u":18446744073709551615,"a":[[],{},"",false],"o":{"k":{"k":[1]}}})");
    EXPECT_EQ(DumpJson(nlohmann::ordered_json(static_cast<double>(0.1f))), "0.100000001490116");
    EXPECT_EQ(DumpJson(nlohmann::ordered_json(-std::numeric_limits<double>::infinity())), "null");
}

TEST(InvariantNumber, ParsersAcceptOnlyInvariantText) {
    EXPECT_EQ(ParseDouble(" 12.5 "), 12.5);
    EXPECT_EQ(ParseDouble("-1e3"), -1000.0);
    EXPECT_EQ(ParseDouble("+.5"), 0.5);
    // Refused as a whole, with no partial result: "1.2.3" does not give 1.2. "1e999" is refused
    // too and does not become infinity.
    for (const char* bad : {"", "12,5", "1.2.3", "abc", "inf", "nan", "--1", "+-1", "0x10", "1e999", "1 2"})
        EXPECT_FALSE(ParseDouble(bad).has_value()) << bad;

    EXPECT_EQ(ParseInt64("-9223372036854775808"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ParseInt64("+42"), 42);
    // 9223372036854775808 is one above the largest int64_t. Integer text may not hold a fraction
    // or an exponent, even where the value would be whole, as in "1e3".
    for (const char* bad : {"12.5", "9223372036854775808", "", "-", "+-1", "1e3"})
        EXPECT_FALSE(ParseInt64(bad).has_value()) << bad;
    EXPECT_FALSE(ParseInt32("2147483648").has_value());

    EXPECT_EQ(ParseUInt64("18446744073709551615"), std::numeric_limits<uint64_t>::max());
    // A minus sign is refused; it does not wrap around to the largest value.
    EXPECT_FALSE(ParseUInt64("-1").has_value());
    EXPECT_FALSE(ParseUInt64("18446744073709551616").has_value());
}

TEST(InvariantNumber, ConversionsSaturateAndRoundHalfToEven) {
    // Casting an out-of-range double or NaN to an integer is undefined in C++, so these limits
    // have to be applied before the cast. In range the fraction is cut: -3.9 gives -3.
    EXPECT_EQ(SaturateToInt64(1e300), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(SaturateToInt64(-1e300), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(SaturateToInt64(std::nan("")), 0);
    EXPECT_EQ(SaturateToInt64(-3.9), -3);
    EXPECT_EQ(SaturateToInt32(3e9), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(SaturateToInt32(-3e9), std::numeric_limits<int32_t>::min());

    // Ties go to the even neighbour, so 1.5 and 2.5 both give 2, while FormatPattern turns 2.5
    // into 3. Values just off a tie round normally.
    const double halves[][2] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.51, 3}};
    for (const auto& h : halves) EXPECT_EQ(RoundHalfEven(h[0]), h[1]) << h[0];
}

}  // namespace
