/*
 * Writes a key's localised text into the neighbouring text component, which keeps its own text
 * when the key is empty.
 */
#include "framework/localization/LocalizedText.h"

#include "framework/core/FeatureStorageUtils.h"
#include "platform/ui/Graphics.h"

void LocalizedText::Apply() {
    auto* text = GetComponent<ui::Text>();
    if (text == nullptr || key.empty()) return;
    auto* localization = FeatureStorageUtils::Get<LocalizationFeature>();
    text->SetText(localization != nullptr ? localization->Get(key, modificator) : key);
}
