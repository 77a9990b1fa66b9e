/*
 * Chooses a graphic scale from the screen size, the system memory or a nested selector.
 * CurrentScale() detects on first use and then returns the stored result, while DetectScale()
 * forces a new decision. Undefined doubles as the "not detected yet" mark, so a selector left at
 * Undefined tries again on the next call.
 */
#include "foundation/assets/ScaleSelectors.h"

#include <algorithm>

#include "platform/engine/Screen.h"

namespace Korvel::Dodevirur::Scaling {

namespace {

bool Has(DpiBasedScaleSelector::Rule rule, DpiBasedScaleSelector::Rule flag) {
    return (static_cast<int>(rule) & static_cast<int>(flag)) != 0;
}

}  // namespace

// The larger ratio wins: a 1080 x 1920 screen against 320 x 568 gives max(3.375, 3.380) = 3.380.
// Both reference sides must be non-zero.
float DpiBasedScaleSelector::SizeFactor() const {
    const float w = static_cast<float>(engine::Screen::Width()) / referenceResolution.x;
    const float h = static_cast<float>(engine::Screen::Height()) / referenceResolution.y;
    return std::max(w, h);
}

Scale DpiBasedScaleSelector::CurrentScale() {
    if (scale == Scale::Undefined) DetectScale();
    return scale;
}

void DpiBasedScaleSelector::DetectScale() {
    const float f = SizeFactor();
    using enum Rule;
    // The first matching rule wins, so the order of the list matters. With "Less 3" placed before
    // "Less 2", a factor of 1.5 takes the first.
    for (const auto& r : rules) {
        if ((Has(r.rule, Less) && f < r.dpiValue) || (Has(r.rule, Great) && f > r.dpiValue) ||
            (Has(r.rule, Equal) && f == r.dpiValue)) {
            scale = r.scale;
            return;
        }
    }
    scale = reserveSelector ? reserveSelector->CurrentScale() : Scale::x2;
}

Scale MemoryBasedSelector::CurrentScale() {
    if (scale == Scale::Undefined) DetectScale();
    return scale;
}

void MemoryBasedSelector::DetectScale() {
    // Exactly the minimum counts as less; a missing selector leaves the scale undefined.
    const auto& chosen = engine::Screen::SystemMemoryMB() > minMemoryMB ? moreMemorySelector : lessMemorySelector;
    scale = chosen ? chosen->CurrentScale() : Scale::Undefined;
}

Scale PlatformSelector::CurrentScale() {
    if (scale == Scale::Undefined) DetectScale();
    return scale;
}

void PlatformSelector::DetectScale() {
    const Scale chosen = androidSelector ? androidSelector->CurrentScale() : Scale::Undefined;
    // An undefined answer becomes x2, so this selector always ends with a usable scale.
    scale = chosen == Scale::Undefined ? Scale::x2 : chosen;
}

}  // namespace Korvel::Dodevirur::Scaling
