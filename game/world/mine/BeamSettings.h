#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace Korvel::Delvmar {

// The beams' values of the "Main" scene (assets/settings/main_scene.json, section "beams").
struct BeamSettings {
    float beamThickness = 120.0f;
    float digAfterBeamCrash = 40.0f;
    float advBeamEndSpeed = 60.0f;
    float smallBeamSpeedAfterCrush = 40.0f;
    engine::Vector3 bigBeamSpawnPos{0.0f, -300.0f, 0.0f};
    engine::Vector3 smallBeamSpawnPos{0.0f, -300.0f, 0.0f};
    // The depth bar's flasher starts above this share of the bar, in percent.
    float depthFlasherThreshold = 90.0f;

    // The section of a settings text; a missing, damaged or out-of-range value keeps its default
    // (distances and speeds must be positive) and is named in warning.
    static BeamSettings FromText(std::string_view text, std::string* warning = nullptr);
    // From <assets>/settings/main_scene.json; the defaults when the file is missing.
    static BeamSettings FromAssets();
};

}  // namespace Korvel::Delvmar
