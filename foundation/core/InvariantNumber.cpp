/*
 * Converts numbers to text and back with std::to_chars and std::from_chars, so the locale has no
 * influence. FormatPattern picks a pattern section and FormatSection renders it from the digit
 * string of SignificantDigits, rounding on those decimal digits instead of on the binary value.
 * JSON text comes from AppendJson, which walks a value recursively and appends to one buffer owned
 * by the caller. The parsers accept a text only when from_chars consumes it to the end. No state
 * is kept between calls.
 */
#include "foundation/core/InvariantNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace InvariantNumber {
namespace {

// Callers test std::isfinite first: a finite value would be reported here as an infinity.
std::string NonFinite(double value) {
    if (std::isnan(value)) return "NaN";
    return value > 0 ? "Infinity" : "-Infinity";
}

// The result is a view into the caller's text and lives no longer than that text.
std::string_view Trim(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    // For blank text, substr with a start of npos would throw, so an empty view is returned, which
    // the parsers reject.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// Splits off one optional sign; negative tells whether it was '-'.
std::string_view TakeSign(std::string_view text, bool& negative) {
    negative = false;
    // Only one sign is taken: "--5" leaves "-5", which the parsers refuse because no digit follows
    // directly.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    return text;
}

// Unlike std::isdigit this is defined for negative char values and ignores the locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value's 15 significant digits and the count of digits before the decimal point.
void SignificantDigits(double magnitude, std::string& digits, int& pointPos) {
    char buf[64];
    // One digit before the point and 14 after it make 15. 1234.5 is written
    // "1.23450000000000e+03", so digits becomes "123450000000000" and pointPos 4.
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific, 14);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    const auto e = text.find('e');
    digits.clear();
    for (char c : text.substr(0, e))
        if (IsDigit(c)) digits.push_back(c);
    int exponent = 0;
    std::string_view exp = text.substr(e + 1);
    bool negExp = false;
    // to_chars writes "+03", but from_chars accepts no '+', so the sign is taken off first.
    exp = TakeSign(exp, negExp);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    if (negExp) exponent = -exponent;
    // Zero or negative for values below 0.1 or 1: 0.5 gives 0, and 0.05 gives -1, meaning one zero
    // between the point and the first digit.
    pointPos = exponent + 1;
}

}  // namespace

std::string FormatDouble(double value) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Also catches negative zero, which to_chars would write as "-0".
    if (value == 0) return "0";
    char buf[64];
    // The general form drops trailing zeros and turns to an exponent below 1e-4 or when 15 digits
    // cannot hold the integer part.
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string out(buf, res.ptr);
    for (auto& c : out)
        if (c == 'e') c = 'E';
    return out;
}

std::string FormatFloat(float value) { return FormatDouble(static_cast<double>(value)); }

namespace {

// One section of a pattern; signed tells whether a negative value writes its minus sign.
std::string FormatSection(double value, std::string_view pattern, bool signedValue) {

    // Pattern layout: literal prefix, placeholders, literal suffix.
    const auto isPlaceholder = [](char c) { return c == '0' || c == '#' || c == '.' || c == ','; };
    // The scans from both ends leave the placeholders in the middle: "~0.0 km" splits into "~",
    // "0.0" and " km".
    size_t begin = 0;
    while (begin < pattern.size() && !isPlaceholder(pattern[begin])) ++begin;
    size_t end = pattern.size();
    while (end > begin && !isPlaceholder(pattern[end - 1])) --end;
    const std::string_view prefix = pattern.substr(0, begin);
    const std::string_view body = pattern.substr(begin, end - begin);
    const std::string_view suffix = pattern.substr(end);

    const auto dot = body.find('.');
    const std::string_view intPart = body.substr(0, dot);
    const std::string_view fracPart = dot == std::string_view::npos ? std::string_view{} : body.substr(dot + 1);
    int minInt = 0;
    bool grouping = false;
    for (char c : intPart) {
        if (c == '0') ++minInt;
        if (c == ',') grouping = true;
    }
    int minFrac = 0;
    int maxFrac = 0;
    for (char c : fracPart) {
        // minFrac ends as the position of the last '0', so a '#' before it counts as required too:
        // "0.#0" writes 1.5 as "1.50".
        if (c == '0') minFrac = ++maxFrac;
        else if (c == '#') ++maxFrac;
    }

    std::string digits;
    int pointPos = 0;
    const double magnitude = std::fabs(value);
    if (magnitude == 0) {
        digits = "0";
        pointPos = 1;
    } else {
        SignificantDigits(magnitude, digits, pointPos);
    }

    // Round half away from zero to maxFrac decimals.
    const int keep = pointPos + maxFrac;
    // The first significant digit lies at least two places below the last decimal shown, so it
    // cannot round up. 0.004 with "0.0" has pointPos -2 and keep -1, and becomes zero.
    if (keep < 0) {
        digits.clear();
    } else if (keep < static_cast<int>(digits.size())) {
        // keep is the index of the first dropped digit. 1.005 with "0.00" has keep 3 and a '5'
        // there, giving "1.01", although the stored double is slightly below 1.005. keep may be 0:
        // 0.6 with "0" rounds up to "1".
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            // The carry turns trailing nines into zeros and raises the first digit that is not a
            // nine.
            int i = keep - 1;
            while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<size_t>(i)];
            } else {
                // The carry ran off the front, so the number gains a digit: 999.6 with "0" goes
                // from "999" to "000" to "1000", and pointPos from 3 to 4.
                digits.insert(digits.begin(), '1');
                ++pointPos;
            }
        }
    }

    // From here digits is read by position; places past its end are filled with '0', so large
    // values show zeros after the 15th digit.
    std::string intDigits;
    std::string fracDigits;
    for (int i = 0; i < pointPos; ++i)
        intDigits.push_back(i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)] : '0');
    for (int i = 0; i < maxFrac; ++i) {
        // A negative index is a zero between the point and the first digit: 0.05 with "0.00" reads
        // indexes -1 and 0 and gives "05".
        const int idx = pointPos + i;
        fracDigits.push_back(idx >= 0 && idx < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(idx)] : '0');
    }
    // Only optional zeros go: 1.5 with "0.0##" yields "500", cut to "5".
    while (static_cast<int>(fracDigits.size()) > minFrac && !fracDigits.empty() && fracDigits.back() == '0')
        fracDigits.pop_back();
    // Leading zeros are stripped before padding, so the pattern alone decides them: 0 with "#"
    // gives no digit, 7 with "00" gives "07".
    const size_t nonZero = intDigits.find_first_not_of('0');
    intDigits = nonZero == std::string::npos ? std::string() : intDigits.substr(nonZero);
    while (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(intDigits.begin(), '0');

    if (grouping && intDigits.size() > 3) {
        std::string grouped;
        // lead is the size of the incomplete first group. For 1234567 it is 1, so commas go before
        // indexes 1 and 4: "1,234,567".
        const size_t lead = intDigits.size() % 3;
        for (size_t i = 0; i < intDigits.size(); ++i) {
            if (i != 0 && (i % 3) == lead % 3) grouped.push_back(',');
            grouped.push_back(intDigits[i]);
        }
        intDigits = std::move(grouped);
    }

    // Checked on the rounded digits, so that -0.4 with "0" gives "0" and not "-0".
    const bool anyDigit = intDigits.find_first_of("123456789") != std::string::npos ||
                          fracDigits.find_first_of("123456789") != std::string::npos;
    std::string out(prefix);
    if (signedValue && value < 0 && anyDigit) out.push_back('-');
    out += intDigits;
    if (!fracDigits.empty()) {
        out.push_back('.');
        out += fracDigits;
    }
    out += suffix;
    return out;
}

// Renders the value with its section, so the answer follows the same rounding as the final output.
bool RoundsToZero(double value, std::string_view pattern) {
    return FormatSection(value, pattern, false).find_first_of("123456789") == std::string::npos;
}

}  // namespace

std::string FormatPattern(double value, std::string_view pattern) {
    if (!std::isfinite(value)) return NonFinite(value);
    // Up to three sections: positive;negative;zero. An empty section stands for the first one;
    // the negative section writes its own sign.
    std::string_view sections[3];
    int count = 0;
    // Stops after three sections; text after a third ';' is not used.
    for (size_t start = 0; count < 3;) {
        const size_t split = pattern.find(';', start);
        sections[count++] = pattern.substr(start, split == std::string_view::npos ? std::string_view::npos : split - start);
        if (split == std::string_view::npos) break;
        start = split + 1;
    }
    if (count == 1) return FormatSection(value, pattern, true);
    const std::string_view positive = sections[0];
    const auto orFirst = [&](std::string_view section) { return section.empty() ? positive : section; };
    const bool negative = value < 0;
    const std::string_view chosen = negative ? orFirst(sections[1]) : positive;
    // When the negative section is empty the first one is used, and FormatSection must then add
    // the minus itself.
    const bool ownSign = negative && !sections[1].empty();
    // The zero section is also used for values that only round to zero: -0.4 with "+#;-#;0"
    // renders as a bare "-" and therefore becomes "0".
    if (count == 3 && (value == 0 || RoundsToZero(value, chosen))) return FormatSection(0, orFirst(sections[2]), true);
    return FormatSection(value, chosen, !ownSign);
}

// Integers bypass double, which cannot hold all of them above 2^53. A non-finite double gives a
// word here, whereas DumpJson writes null.
std::string FormatJsonValue(const nlohmann::ordered_json& value) {
    switch (value.type()) {
        case nlohmann::ordered_json::value_t::number_integer: return std::to_string(value.get<int64_t>());
        case nlohmann::ordered_json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
        case nlohmann::ordered_json::value_t::number_float: return FormatDouble(value.get<double>());
        case nlohmann::ordered_json::value_t::string: return value.get<std::string>();
        default: return DumpJson(value);
    }
}

namespace {
using V = nlohmann::ordered_json::value_t;

// The 15-digit general form straight into out: no text of its own per number.
void AppendDouble(double value, std::string& out) {
    // Expects a finite value; AppendJson tests that before the call.
    if (value == 0) {
        out.push_back('0');
        return;
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    for (char* c = buf; c != res.ptr; ++c)
        if (*c == 'e') *c = 'E';
    out.append(buf, res.ptr);
}

template <typename Int>
void AppendInteger(Int value, std::string& out) {
    // The longest 64-bit values, signed or unsigned, take 20 characters, so to_chars cannot run
    // out of room.
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

// The quoted text as nlohmann writes it (no ASCII escaping, broken UTF-8 replaced). ASCII text is
// escaped here; anything else goes through nlohmann's own serializer, so the bytes stay its.
void AppendQuoted(const std::string& text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Counts the bytes that need no escape; if that is all of them, the text is appended in one
    // piece.
    size_t plain = 0;
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            // Nothing has been appended yet at this point, and dump supplies the quotes itself.
            out += nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
            return;
        }
        if (static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\') ++plain;
    }
    out.push_back('"');
    if (plain == text.size()) {
        out += text;
        out.push_back('"');
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[byte >> 4]);
                    out.push_back(kHex[byte & 15]);
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}
}  // namespace

// Recursion goes as deep as the value is nested. Containers and strings are read by reference,
// without copies, and object members keep the order in which they are stored.
void AppendJson(const nlohmann::ordered_json& value, std::string& out) {
    switch (value.type()) {
        case V::object: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, item] : value.get_ref<const nlohmann::ordered_json::object_t&>()) {
                if (!first) out.push_back(',');
                first = false;
                AppendQuoted(key, out);
                out.push_back(':');
                AppendJson(item, out);
            }
            out.push_back('}');
            return;
        }
        case V::array: {
            out.push_back('[');
            bool first = true;
            for (const auto& item : value.get_ref<const nlohmann::ordered_json::array_t&>()) {
                if (!first) out.push_back(',');
                first = false;
                AppendJson(item, out);
            }
            out.push_back(']');
            return;
        }
        case V::string: AppendQuoted(value.get_ref<const std::string&>(), out); return;
        case V::number_float: {
            const double d = value.get<double>();
            if (std::isfinite(d)) {
                AppendDouble(d, out);
            } else {
                // JSON has no notation for NaN or infinities.
                out += "null";
            }
            return;
        }
        case V::number_integer: AppendInteger(value.get<int64_t>(), out); return;
        case V::number_unsigned: AppendInteger(value.get<uint64_t>(), out); return;
        case V::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case V::null:
        case V::discarded:
        case V::binary: out += "null"; return;
    }
}

void AppendJsonString(const std::string& text, std::string& out) { AppendQuoted(text, out); }

std::string DumpJson(const nlohmann::ordered_json& value) {
    std::string out;
    AppendJson(value, out);
    return out;
}

std::optional<double> ParseDouble(std::string_view text) {
    bool negative = false;
    std::string_view rest = TakeSign(Trim(text), negative);
    // from_chars itself would accept "inf", "nan" and a second minus; asking for a digit or a
    // point here keeps them out.
    if (rest.empty() || !(IsDigit(rest.front()) || rest.front() == '.')) return std::nullopt;
    double value = 0;
    auto res = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    // The end check refuses trailing text such as "12px"; the error check refuses "1e999".
    if (res.ec != std::errc() || res.ptr != rest.data() + rest.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<int64_t> ParseInt64(std::string_view text) {
    std::string_view t = Trim(text);
    bool negative = false;
    const std::string_view digits = TakeSign(t, negative);
    if (digits.empty() || !IsDigit(digits.front())) return std::nullopt;
    // A minus stays in the text so that -9223372036854775808 parses, whose magnitude does not fit
    // in int64_t. A plus must go, since from_chars refuses it.
    if (!negative) t = digits;
    int64_t value = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
    return value;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    auto wide = ParseInt64(text);
    // Values outside the 32-bit range fail instead of being cut.
    if (!wide || *wide < std::numeric_limits<int32_t>::min() || *wide > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*wide);
}

std::optional<uint64_t> ParseUInt64(std::string_view text) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    // A '-' is not a digit, so negative text fails, "-0" included.
    if (t.empty() || !IsDigit(t.front())) return std::nullopt;
    uint64_t value = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), value);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
    return value;
}

int64_t SaturateToInt64(double value) {
    if (std::isnan(value)) return 0;
    // The bound is 2^63, since the largest int64_t has no exact double. Casting a value at or
    // above it would be undefined.
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

int32_t SaturateToInt32(double value) {
    if (std::isnan(value)) return 0;
    // Both 32-bit limits are exact doubles, so they can be compared directly.
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    const double floor = std::floor(value);
    // The distance to the floor decides, without adding 0.5, which would lift 0.49999999999999994
    // to 1.
    const double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    // On a tie the even neighbour wins, also below zero: -2.5 has floor -3, which is odd, so the
    // result is -2.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

}  // namespace InvariantNumber
