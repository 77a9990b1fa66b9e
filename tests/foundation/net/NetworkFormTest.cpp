/*
 * Pins down how JSON data becomes form fields, how secret values are hidden in reports, and how an
 * error code is read from a server answer. The field tests compare whole lists, so the order of
 * fields counts as much as their text; ordered_json is used because it keeps members in insertion
 * order. Everything runs on values in memory, with no engine or server.
 */
#include "foundation/net/NetworkForm.h"

#include <gtest/gtest.h>

#include "foundation/net/NetworkEnvelope.h"

namespace {

using nlohmann::ordered_json;
using NetworkForm::Pair;

// Copies the pairs into standard types that compare and print in a failed check. It dereferences
// each key, so it relies on Flatten giving every pair one.
std::vector<std::pair<std::string, std::optional<std::string>>> Flat(const ordered_json& data) {
    std::vector<std::pair<std::string, std::optional<std::string>>> out;
    for (const auto& pair : NetworkForm::Flatten(data)) out.emplace_back(*pair.key, pair.value);
    return out;
}

TEST(NetworkForm, FlattensMembersInOrder) {
    ordered_json data;
    data["a"] = 5;
    data["b"] = true;
    data["c"] = "a text";
    // A plain list becomes a JSON array, while a list of pairs that each start with a string, as
    // on the next line, becomes an object.
    data["d"] = {1, 2};
    data["e"] = {{"k", "say \"hi\""}, {"n", 1.5}};
    data["f"] = ordered_json::array({"x", 0.1, false, ordered_json::object(), ordered_json::array(), nullptr});
    data["g"] = ordered_json::array();
    data["h"] = nullptr;
    using V = std::optional<std::string>;
    // An array gives one field per element, and an object gives one field holding its JSON text.
    // The empty array "g" gives no field, yet an empty object or array inside "f" gives an empty
    // text. A null keeps its field but has no value, which is not the same as empty text.
    const std::vector<std::pair<std::string, V>> expected = {
        {"a", "5"},
        {"b", "True"},
        {"c", "a text"},
        {"d[0]", "1"},
        {"d[1]", "2"},
        {"e", R"({"k":"say "hi"","n":1.5})"},  // the backslash-quote form the servers read
        {"f[0]", "x"},
        {"f[1]", "0.1"},
        {"f[2]", "False"},
        {"f[3]", ""},
        {"f[4]", ""},
        {"f[5]", std::nullopt},
        {"h", std::nullopt},
    };
    EXPECT_EQ(Flat(data), expected);
}

TEST(NetworkForm, NumbersKeepIntegersExactAndDoublesInTheInvariantForm) {
    struct Case {
        ordered_json value;
        std::string text;
    };
    // -9007199254740993 is one past the range in which a double holds every integer, so a detour
    // through double would change it. Doubles keep 15 significant digits, use an exponent of at
    // least two digits (2.5E-07), and drop an empty fraction (42.0 gives "42").
    const Case cases[] = {
        {ordered_json(1234567890123456789LL), "1234567890123456789"},  // 64-bit ids unchanged
        {ordered_json(18446744073709551615ULL), "18446744073709551615"},
        {ordered_json(-9007199254740993LL), "-9007199254740993"},
        {ordered_json(0.1), "0.1"},
        {ordered_json(1.0 / 3.0), "0.333333333333333"},
        {ordered_json(1e20), "1E+20"},
        {ordered_json(2.5e-7), "2.5E-07"},
        {ordered_json(42.0), "42"},
    };
    for (const auto& c : cases) EXPECT_EQ(NetworkForm::ValueText(c.value), c.text) << c.value.dump();
}

TEST(NetworkForm, ARepeatedKeyReplacesTheValueAtItsFirstPlace) {
    // The second element of "d" flattens to the key "d[1]", which the first member already holds.
    // Its "b" therefore replaces "first" at the front, while "d[0]" is new and goes to the end.
    const auto data = ordered_json::parse(R"({"d[1]":"first","x":1,"d":["a","b"]})");
    const std::vector<std::pair<std::string, std::optional<std::string>>> expected = {
        {"d[1]", "b"}, {"x", "1"}, {"d[0]", "a"}};
    EXPECT_EQ(Flat(data), expected);
}

TEST(NetworkForm, SecretsAreMaskedInReports) {
    for (const char* key : {"key", "rand_key", "api_key", "sig", "Signature", "token", "password"})
        EXPECT_TRUE(NetworkForm::IsSecretKey(key)) << key;
    for (const char* key : {"user_id", "name", "amount", "v"}) EXPECT_FALSE(NetworkForm::IsSecretKey(key)) << key;

    // Masking has to reach through nested objects and arrays, here down to "sig" inside a list
    // inside "inner".
    const auto data = ordered_json::parse(R"({"key":"s3cret","user":"bob","inner":{"rand_key":"r4nd","n":[{"sig":"x1"}]}})");
    EXPECT_EQ(NetworkForm::MaskedDump(data),
              R"({"key":"***","user":"bob","inner":{"rand_key":"***","n":[{"sig":"***"}]}})");
    // A parameter without "=" passes through unchanged.
    EXPECT_EQ(NetworkForm::MaskedUrl("http://h/p?user=bob&key=s3cret&rand_key=r&x"),
              "http://h/p?user=bob&key=***&rand_key=***&x");
    EXPECT_EQ(NetworkForm::ReportedValue(std::string("key"), std::string("s3cret")), "***");
    // A missing value is reported as missing even under a secret key, so absence is decided before
    // masking.
    EXPECT_EQ(NetworkForm::ReportedValue(std::string("key"), std::nullopt), "*nothing*");
    EXPECT_EQ(NetworkForm::ReportedValue(std::string("user"), std::string("bob")), "bob");
}

TEST(NetworkEnvelope, ReadsEveryErrorCodeShape) {
    using NetworkEnvelope::ErrorCode;
    EXPECT_EQ(ErrorCode(ordered_json::parse(R"({"error_code":"7"})")), 7);
    EXPECT_EQ(ErrorCode(ordered_json::parse(R"({"error_code":"seven"})")), 0);
    EXPECT_EQ(ErrorCode(ordered_json::parse(R"({"error_code":7.9})")), 7);
    // A code above the signed 64-bit range is clamped to its maximum instead of wrapping to a
    // negative number.
    EXPECT_EQ(ErrorCode(ordered_json::parse(R"({"error_code":18446744073709551615})")), INT64_MAX);
    EXPECT_EQ(ErrorCode(ordered_json::parse(R"({"error_code":null})")), 0);
    // None of these bodies is a complete JSON object. They give -1, whereas an object with an
    // unusable code gives 0.
    for (const char* body : {"", "<html>503</html>", "[1,2]", "null", "{\"error_code\":"}) {
        const auto outcome = NetworkEnvelope::Read(body, NetworkEnvelope::MessageRule::ErrorMsgThenErrorMessage);
        EXPECT_FALSE(outcome.success) << body;
        EXPECT_EQ(outcome.code, -1) << body;
        EXPECT_EQ(outcome.message, NetworkEnvelope::kUnreadableAnswer);
    }
}

}  // namespace
