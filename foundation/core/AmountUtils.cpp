/*
 * Writes a large amount as a short number plus a suffix. The amount is divided by 1000 until it
 * drops below 1000 or the suffixes run out, and the number of steps is the index into the suffix
 * list. That list is the built-in one unless a custom list is installed, which is shared by the
 * whole process.
 */
#include "foundation/core/AmountUtils.h"

#include <cmath>

#include "foundation/core/InvariantNumber.h"

namespace {

// Empty parts are kept: "|k|M" gives "", "k" and "M", so index 0 is the empty suffix of an
// unscaled amount. The result has at least one entry, even for empty text, which ToPrettyString
// relies on when it indexes the list.
std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t bar = text.find('|', start);
        parts.emplace_back(text.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return parts;
}

// Composite format with "{0}", "{0:pattern}" and "{1}"; "{{" and "}}" are literal braces.
// An unknown argument index is written as it stands.
std::string FillFormat(std::string_view format, double amount, std::string_view suffix) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Doubled braces are tested before single ones, or "{{" would be read as the start of an
        // argument.
        if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
            out.push_back('{');
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
            out.push_back('}');
            ++i;
            continue;
        }
        if (c != '{') {
            out.push_back(c);
            continue;
        }
        const size_t close = format.find('}', i);
        // Without a closing brace the rest of the format is copied as text.
        if (close == std::string_view::npos) {
            out.append(format.substr(i));
            break;
        }
        const std::string_view item = format.substr(i + 1, close - i - 1);
        const size_t colon = item.find(':');
        const std::string_view index = item.substr(0, colon);
        const std::string_view pattern = colon == std::string_view::npos ? std::string_view{} : item.substr(colon + 1);
        if (index == "0") {
            out += pattern.empty() ? InvariantNumber::FormatDouble(amount) : InvariantNumber::FormatPattern(amount, pattern);
        } else if (index == "1") {
            out.append(suffix);
        } else {
            out.append(format.substr(i, close - i + 1));
        }
        // The loop's own ++i then steps past the closing brace.
        i = close;
    }
    return out;
}

}  // namespace

const std::vector<std::string>& AmountUtils::DefaultMultipliers() {
    static const std::vector<std::string> list =
        Split("|k|M|G|T|P|E|Z|Y|kY|MY|GY|TY|PY|EY|ZY|YY|kYY|MYY|GYY|TYY|PYY|EYY|ZYY|YYY");
    return list;
}

std::optional<std::vector<std::string>>& AmountUtils::Custom() {
    static std::optional<std::vector<std::string>> custom;
    return custom;
}

// Replaces the whole custom list, so a reference to it obtained earlier from GetMultipliers must
// not be kept across this call.
void AmountUtils::SetupMultipliersFromString(std::string_view text) {
    if (text.empty()) return;
    Custom() = Split(text);
}

void AmountUtils::ResetMultipliers() { Custom().reset(); }

const std::vector<std::string>& AmountUtils::GetMultipliers(bool useDefault) {
    if (useDefault || !Custom()) return DefaultMultipliers();
    return *Custom();
}

std::string AmountUtils::ToPrettyString(double amount, bool truncate, std::string_view format,
                                        bool useDefaultMultipliers) {
    const auto& list = GetMultipliers(useDefaultMultipliers);
    if (amount < 1000) return InvariantNumber::FormatPattern(amount, "0.");
    double x = std::fabs(amount);
    // Drops the fraction of the full amount before scaling, not that of the shortened number:
    // 1234.9 becomes 1234 and then 1.234.
    if (truncate) x = std::trunc(x);
    size_t i = 0;
    // 1500000 takes two steps to 1.5 and index 2, "M" in the default list. At the last suffix the
    // scaling stops, so a larger amount keeps a number of 1000 or more.
    while (x >= 1000 && i + 1 < list.size()) {
        x *= 0.001;
        ++i;
    }
    return FillFormat(format, x, list[i]);
}
