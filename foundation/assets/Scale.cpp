/*
 * Turns a graphic scale into its folder name and a UI factor into a graphic scale.
 */
#include "foundation/assets/Scale.h"

#include <cmath>

namespace Korvel::Dodevirur {

std::string ScaleUtils::FolderName(Scale scale) {
    switch (scale) {
        case Scale::x2: return "x2";
        case Scale::x3: return "x3";
        case Scale::x4: return "x4";
        case Scale::x5: return "x5";
        case Scale::Undefined: return "Undefined";
    }
    // Values without a name are written as their number.
    return std::to_string(static_cast<int32_t>(scale));
}

// The cast relies on x2 to x5 having the values 2 to 5: 3.7 gives x3 and 0.4 gives x2.
Scale ScaleUtils::FromFactor(float factor) {
    if (!(factor < 5.0f)) return Scale::x5;  // also NaN and infinity: the largest set
    const int whole = static_cast<int>(std::trunc(factor));
    return static_cast<Scale>(whole < 2 ? 2 : whole);
}

}  // namespace Korvel::Dodevirur
