// The game world's scene values: any text ends in settings within their ranges, never in a crash.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "game/world/WorldScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> problems;
    const auto s = Korvel::Delvmar::WorldSceneSettings::Parse(text, &problems);
    if (!std::isfinite(s.cameraYMin) || !(s.cameraYMax >= s.cameraYMin)) std::abort();
    if (!(s.inertia >= 0.0f && s.inertia < 1.0f) || !(s.stopper > 0.0f)) std::abort();
    if (s.idlePoints.size() > 16 || s.gameMusicExposedName.empty()) std::abort();
    return 0;
}
