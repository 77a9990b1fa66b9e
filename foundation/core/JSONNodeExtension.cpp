/*
 * Reads loosely typed JSON values as text, numbers or booleans. Each getter first asks IsThere
 * whether to return the default, then converts, mostly through Text and the InvariantNumber
 * parsers, so a number stored as a string is read too. Member supplies the pointer that the keyed
 * overloads pass on.
 */
#include "foundation/core/JSONNodeExtension.h"

#include <cmath>
#include <limits>

#include "foundation/core/InvariantNumber.h"

namespace JSONNodeExtension {
namespace {

// A discarded value counts as missing, so reading from a refused parse yields defaults.
bool IsThere(const Json* value) { return value != nullptr && !value->is_null() && !value->is_discarded(); }

std::string Text(const Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return InvariantNumber::FormatJsonValue(value);
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    return {};
}

// Booleans, arrays and objects have no numeric text and give 0.
double AsDouble(const Json& value) {
    if (value.is_number()) return value.get<double>();
    return InvariantNumber::ParseDouble(Text(value)).value_or(0.0);
}

// Folds ASCII letters only, independent of the locale.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

// The pointer refers into parent and is valid only while parent lives unchanged.
const Json* Member(const Json& parent, std::string_view key) {
    if (!parent.is_object()) return nullptr;
    auto it = parent.find(key);
    return it == parent.end() ? nullptr : &*it;
}

std::string GetStringOrDefault(const Json* value, std::string_view defaultValue) {
    return IsThere(value) ? Text(*value) : std::string(defaultValue);
}

// Keeps missing apart from empty: null gives nullopt, an array gives "".
std::optional<std::string> GetStringOrDefault(const Json* value, std::nullopt_t) {
    if (!IsThere(value)) return std::nullopt;
    return Text(*value);
}

// A double holds 32-bit integers exactly. Fractions are cut and large values saturate: "1.9" gives
// 1, 3000000000 gives 2147483647.
int GetIntOrDefault(const Json* value, int defaultValue) {
    return IsThere(value) ? InvariantNumber::SaturateToInt32(AsDouble(*value)) : defaultValue;
}

int64_t GetLongOrDefault(const Json* value, int64_t defaultValue) {
    if (!IsThere(value)) return defaultValue;
    // Integers avoid double to keep their digits above 2^53. nlohmann counts unsigned values as
    // integers too, hence the inner test.
    if (value->is_number_integer()) {
        // Unsigned values beyond the signed range saturate like the double case.
        if (value->is_number_unsigned() && value->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return std::numeric_limits<int64_t>::max();
        return value->get<int64_t>();
    }
    if (value->is_number_float()) return InvariantNumber::SaturateToInt64(value->get<double>());
    return InvariantNumber::ParseInt64(Text(*value)).value_or(0);
}

// Goes through text, so negative or fractional numbers give 0.
uint64_t GetULongOrDefault(const Json* value, uint64_t defaultValue) {
    if (!IsThere(value)) return defaultValue;
    return InvariantNumber::ParseUInt64(Text(*value)).value_or(0);
}

double GetDoubleOrDefault(const Json* value, double defaultValue) {
    return IsThere(value) ? AsDouble(*value) : defaultValue;
}

float GetFloatOrDefault(const Json* value, float defaultValue) {
    if (!IsThere(value)) return defaultValue;
    const double d = AsDouble(*value);
    // Out-of-range narrowing is undefined; keep the sign as an infinity.
    if (std::fabs(d) > std::numeric_limits<float>::max() && std::isfinite(d))
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

bool GetBoolOrDefault(const Json* value, bool defaultValue) {
    if (!IsThere(value)) return defaultValue;
    if (value->is_boolean()) return value->get<bool>();
    const std::string text = Text(*value);
    if (EqualsIgnoreCase(text, "true")) return true;
    if (EqualsIgnoreCase(text, "false")) return false;
    // Numbers arrive here as text: 0 is false, 2 is true. 0.5 is no integer and falls through to
    // true, as does "yes"; "" and arrays give false.
    if (auto n = InvariantNumber::ParseInt64(text)) return *n != 0;
    return !text.empty();
}

}  // namespace JSONNodeExtension
