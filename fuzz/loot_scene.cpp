// The loot's scene values: any text ends in values within their ranges, never in a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/loot/LootSceneSettings.h"

// Parses the input once and aborts at the first value outside its range; the problems reported are
// collected but not checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto s = Korvel::Delvmar::LootSceneSettings::Parse(text, &problems);
    // Written as negated comparisons because any comparison with NaN is false, so a NaN bound
    // aborts too. Equal bounds pass.
    if (!(s.confines.yMax >= s.confines.yMin) || !(s.confines.xMax >= s.confines.xMin)) std::abort();
    if (!std::isfinite(s.yDestroyLootPosition) || s.boxHealth < 1 || !(s.spriteScale > 0.0f)) std::abort();
    if (!(s.tapAreaWithClickBoost.x >= 0.0f) || !(s.tapAreaWithoutClickBoost.y >= 0.0f)) std::abort();
    // Both ends are allowed: 0 and 60 pass, 60.5 aborts.
    for (const auto& [name, length] : s.clips)
        if (!(length >= 0.0f && length <= 60.0f)) std::abort();
    return 0;
}
