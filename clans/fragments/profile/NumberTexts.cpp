/*
 * Turns doubles into display text, either in general form or rounded to whole numbers, and leaves
 * NaN and the infinities to Default in each case.
 */
#include "clans/fragments/profile/NumberTexts.h"

#include <cmath>

#include <fmt/format.h>

namespace Clans::UI::NumberTexts {

std::string Default(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    std::string text = fmt::format("{:.15g}", value);
    return text == "-0" ? "0" : text;
}

std::string Whole(double value) {
    if (!std::isfinite(value)) return Default(value);
    const double rounded = std::round(value);
    // -0.4 rounds to negative zero, which equals 0, so the text is "0" and not "-0".
    return rounded == 0 ? "0" : fmt::format("{:.0f}", rounded);
}

std::string SignedWhole(double value) {
    if (!std::isfinite(value)) return Default(value);
    const double rounded = std::round(value);
    if (rounded == 0) return "0";
    return rounded > 0 ? "+" + fmt::format("{:.0f}", rounded) : fmt::format("{:.0f}", rounded);
}

}  // namespace Clans::UI::NumberTexts
