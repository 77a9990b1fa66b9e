#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Numbers as text in the invariant culture: "." as decimal separator, no grouping.
namespace InvariantNumber {

// General form with 15 significant digits: "0.1", "1234.5", "1E+15", "1E-05", "-2.5".
// NaN gives "NaN", infinities "Infinity" / "-Infinity"; negative zero gives "0".
std::string FormatDouble(double value);

// Floats are widened to double first (0.1f gives "0.100000001490116").
std::string FormatFloat(float value);

inline std::string FormatInt(int64_t value) { return std::to_string(value); }
inline std::string FormatUInt(uint64_t value) { return std::to_string(value); }

// Custom numeric pattern of '0' (digit), '#' (optional digit), one '.', ',' (grouping of the
// integer part); other characters are copied. Rounds half away from zero on the value's 15
// significant digits ("0.##" of 1.2345 gives "1.23", "0." of 999.6 gives "1000").
// Sections "positive;negative;zero" as in "+#;-#;0" (5 gives "+5", -3 "-3", 0 and 0.4 "0"): the
// negative section writes its own sign, an empty section stands for the first.
std::string FormatPattern(double value, std::string_view pattern);

// A JSON number's text: integers exactly, doubles in the 15-digit general form.
// Non-numbers give their compact JSON text (strings without quotes).
std::string FormatJsonValue(const nlohmann::ordered_json& value);

// Compact JSON text with numbers written as above (non-finite doubles become null).
std::string DumpJson(const nlohmann::ordered_json& value);
// The same text appended to out (a buffer kept across calls keeps its room).
void AppendJson(const nlohmann::ordered_json& value, std::string& out);
// A JSON string's text, quoted and escaped as DumpJson writes it.
void AppendJsonString(const std::string& text, std::string& out);

// Parsers: leading/trailing blanks allowed, optional sign, no grouping. Fail on anything else.
// Doubles: "." separator, optional exponent; no "inf"/"nan" words; out of range fails.
std::optional<double> ParseDouble(std::string_view text);
std::optional<int64_t> ParseInt64(std::string_view text);
std::optional<int32_t> ParseInt32(std::string_view text);
std::optional<uint64_t> ParseUInt64(std::string_view text);

// Double to integer conversions saturate; NaN gives 0. Fraction cut toward zero.
int64_t SaturateToInt64(double value);
int32_t SaturateToInt32(double value);

// Rounding to a whole number, half to even (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

}  // namespace InvariantNumber
