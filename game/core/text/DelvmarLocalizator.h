#pragma once

#include <string>

#include "framework/localization/LocalizationFeature.h"

namespace Korvel::Delvmar {

// The game screens' way to localised texts.
class DelvmarLocalizator {
public:
    DelvmarLocalizator() = delete;

    // The localisation feature's text of key in that case; the key itself, unchanged, when the
    // framework has no localisation feature.
    static std::string GetLocalizationString(const std::string& key,
                                             Modificator modificator = Modificator::DontModify);
};

}  // namespace Korvel::Delvmar
