#pragma once

#include <string>

namespace Clans::UI::NumberTexts {

// General form with up to 15 significant digits and "." as the separator, whatever the locale.
std::string Default(double value);
// The nearest whole number, halves away from zero ("0.").
std::string Whole(double value);
// The nearest whole number with its sign, "0" for zero ("+#;-#;0").
std::string SignedWhole(double value);

}  // namespace Clans::UI::NumberTexts
