/*
 * Reads typed values out of JSON with a fallback, using one shared document that the tests only
 * read. Two outcomes must stay apart: a missing or null value gives the caller's default, while a
 * value that is present but cannot be converted gives zero, false or empty text. Callers therefore
 * cannot use the default to detect malformed values.
 */
#include "foundation/core/JSONNodeExtension.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace JSONNodeExtension;

const Json kDoc = Parse(R"({
  "null": null, "n39": 3.9, "neg": -3.9, "t12": "12", "abc": "abc", "n5": 5, "t125": "12.5",
  "yes": "yes", "t0": "0", "empty": "", "TRUE": "TRUE", "bt": true, "bf": false, "big": 1e300,
  "u": 18446744073709551615, "t2": " 2 ", "obj": {"a": 1}, "arr": [1], "exp": "-1.5e2"
})");

TEST(JSONNodeExtension, MissingAndNullGiveTheDefaultUnchanged) {
    // Without this stop, a typo in the document would make each lookup return its default, and the
    // checks below would pass for the wrong reason.
    ASSERT_FALSE(kDoc.is_discarded());
    for (const char* key : {"missing", "null"}) {
        EXPECT_EQ(GetIntOrDefault(kDoc, key, 7), 7) << key;
        EXPECT_EQ(GetLongOrDefault(kDoc, key, -8), -8) << key;
        EXPECT_EQ(GetULongOrDefault(kDoc, key, 9u), 9u) << key;
        EXPECT_EQ(GetDoubleOrDefault(kDoc, key, 1.5), 1.5) << key;
        EXPECT_EQ(GetFloatOrDefault(kDoc, key, 2.5f), 2.5f) << key;
        EXPECT_TRUE(GetBoolOrDefault(kDoc, key, true)) << key;
        EXPECT_EQ(GetStringOrDefault(kDoc, key, "dflt"), "dflt") << key;
        // An absent default stays absent and does not turn into an empty string.
        EXPECT_EQ(GetStringOrDefault(kDoc, key, std::nullopt), std::nullopt) << key;
    }
    // A parent that is not an object has no members; a null pointer is a missing value.
    EXPECT_EQ(GetIntOrDefault(kDoc["arr"], "a", 4), 4);
    EXPECT_EQ(GetIntOrDefault(static_cast<const Json*>(nullptr), 4), 4);
    EXPECT_EQ(GetIntOrDefault(Parse("{broken"), 4), 4);
}

TEST(JSONNodeExtension, PresentValuesThatCannotBeReadGiveZero) {
    // Number nodes are cut toward zero: 3.9 gives 3 and -3.9 gives -3.
    EXPECT_EQ(GetIntOrDefault(kDoc, "n39", 7), 3);
    EXPECT_EQ(GetIntOrDefault(kDoc, "neg", 7), -3);
    EXPECT_EQ(GetIntOrDefault(kDoc, "t12", 7), 12);
    EXPECT_EQ(GetIntOrDefault(kDoc, "abc", 7), 0);
    EXPECT_EQ(GetIntOrDefault(kDoc, "big", 7), std::numeric_limits<int>::max());  // saturates
    EXPECT_EQ(GetIntOrDefault(kDoc, "t2", 7), 2);

    // Text must be a whole integer, so "12.5" gives 0 although the number 3.9 gives 3.
    EXPECT_EQ(GetLongOrDefault(kDoc, "t125", 7), 0);
    EXPECT_EQ(GetLongOrDefault(kDoc, "n39", 7), 3);
    EXPECT_EQ(GetLongOrDefault(kDoc, "u", 7), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(GetULongOrDefault(kDoc, "u", 7), std::numeric_limits<uint64_t>::max());  // exact, not via double
    // Unlike the signed readers, this one does not cut fractions: 3.9 gives 0, not 3.
    EXPECT_EQ(GetULongOrDefault(kDoc, "n39", 7), 0u);
    EXPECT_EQ(GetULongOrDefault(kDoc, "neg", 7), 0u);

    EXPECT_EQ(GetDoubleOrDefault(kDoc, "exp", 7), -150.0);
    EXPECT_EQ(GetDoubleOrDefault(kDoc, "abc", 7), 0.0);
    EXPECT_EQ(GetDoubleOrDefault(kDoc, "bt", 7), 0.0);
    EXPECT_FLOAT_EQ(GetFloatOrDefault(kDoc, "n39", 7), 3.9f);
    // Narrowing to float goes to infinity, whereas the integer readers clamp to their largest
    // value.
    EXPECT_EQ(GetFloatOrDefault(kDoc, "big", 7), std::numeric_limits<float>::infinity());

    EXPECT_EQ(GetStringOrDefault(kDoc, "n5", std::nullopt), "5");
    EXPECT_EQ(GetStringOrDefault(kDoc, "n39", ""), "3.9");
    EXPECT_EQ(GetStringOrDefault(kDoc, "bf", ""), "false");
    EXPECT_EQ(GetStringOrDefault(kDoc, "obj", "x"), "");
}

TEST(JSONNodeExtension, BoolReadsTextThenIntegerThenNonEmpty) {
    // "0" is false because it reads as the integer 0, while "yes" is neither a truth word nor a
    // number and counts as true for not being empty.
    const struct {
        const char* key;
        bool expected;
    } cases[] = {
        {"yes", true}, {"t0", false}, {"empty", false}, {"TRUE", true}, {"t12", true},
        {"bt", true},  {"bf", false}, {"n5", true},     {"n39", true},
    };
    // The default is the opposite of the expected value, so falling back to it would fail the
    // check.
    for (const auto& c : cases) EXPECT_EQ(GetBoolOrDefault(kDoc, c.key, !c.expected), c.expected) << c.key;
    EXPECT_FALSE(GetBoolOrDefault(Json(0), true));
}

}  // namespace
