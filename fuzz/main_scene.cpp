// The game scene's values file: any text gives values within their ranges, never a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/loop/MainSceneSettings.h"

using Korvel::Delvmar::MainSceneSettings;

// Reads the input once as scene values and aborts when one breaks its limits; the list of problems
// is not examined.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> problems;
    const auto s = MainSceneSettings::Read(std::string_view(reinterpret_cast<const char*>(data), size), &problems);
    if (s.digitCells < 1 || s.digitCells > 19) std::abort();
    // Finiteness comes first because the plain "< 0" tests below would let a NaN through. The two
    // positions may be negative, but the multiplier must be above zero.
    for (float v : {s.newUnitPos, s.fakeUnitPos, s.chargePerTapMultiplier, s.slideDownClip, s.chargeBatteryClip})
        if (!std::isfinite(v)) std::abort();
    if (!(s.chargePerTapMultiplier > 0) || s.slideDownClip < 0 || s.chargeBatteryClip < 0) std::abort();
    return 0;
}
