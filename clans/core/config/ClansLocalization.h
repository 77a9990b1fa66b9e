#pragma once

#include <cstdint>
#include <string>

#include "framework/localization/LocalizationFeature.h"

namespace Clans {

// The text lookup of every clans screen; the key itself without a localisation feature.
struct ClansLocalization {
    static std::string Get(const std::string& text, Modificator modificator);
    // The plural form by count.
    static std::string Get(const std::string& text, int64_t count, Modificator modificator);
};

}  // namespace Clans
