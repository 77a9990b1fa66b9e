// The drill's values in the game scene's file: any text gives values within their ranges, never a
// crash, and a set-in's effect step never comes after its end.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/drill/DrillSceneSettings.h"

using Korvel::Delvmar::Drill::DrillSceneSettings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> problems;
    const auto s = DrillSceneSettings::Read(std::string_view(reinterpret_cast<const char*>(data), size), &problems);
    for (float v : {s.tapScale, s.tapTime, s.powerAnimationScale, s.usualAnimationScale, s.makeOutClip, s.setClip,
                    s.setEffectTime, s.tremorClip, s.upDownClip, s.startWithoutLoadClip, s.labelClip})
        if (!std::isfinite(v) || v < 0) std::abort();
    if (!(s.tapScale > 0) || s.setEffectTime > s.setClip) std::abort();
    for (float c : {s.tapColor.r, s.tapColor.g, s.tapColor.b, s.tapColor.a})
        if (!(c >= 0 && c <= 1)) std::abort();
    for (const auto* name : {&s.boerSprite, &s.storageSprite, &s.ladlesPicture, &s.engineSkeleton})
        if (name->empty() || name->size() > 128) std::abort();
    if (DrillSceneSettings::Name(s.boerSprite, 30).empty()) std::abort();
    return 0;
}
