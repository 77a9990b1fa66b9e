// The beams' scene values: any text ends in positive, finite distances and speeds and finite
// spawn points (its own or the defaults), never in a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/world/mine/BeamSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string warning;
    const auto s = Korvel::Delvmar::BeamSettings::FromText(text, &warning);
    for (float v : {s.beamThickness, s.digAfterBeamCrash, s.advBeamEndSpeed, s.smallBeamSpeedAfterCrush})
        if (!(v > 0.0f) || !std::isfinite(v)) std::abort();
    for (const auto& p : {s.bigBeamSpawnPos, s.smallBeamSpawnPos})
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) std::abort();
    return 0;
}
