#pragma once

#include <string>

#include "framework/localization/LocalizationFeature.h"
#include "platform/engine/Component.h"

// A fixed text of a view template, by its localisation key: when a copy of the template is made,
// the text component beside it shows the key's text in the current language (the key itself
// without a localisation feature, as every other lookup).
class LocalizedText : public engine::Component {
public:
    std::string key;
    Modificator modificator = Modificator::DontModify;

    void Awake() override { Apply(); }
    // Looks the key up again (after a language change).
    void Apply();
};
