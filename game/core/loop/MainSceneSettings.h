#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace Korvel::Delvmar {

// The values the game scene "Main" is built with (assets/settings/main_scene.json). A value that
// is missing, of the wrong type or out of its range keeps its default and is reported.
struct MainSceneSettings {
    static constexpr const char* kFileName = "main_scene.json";

    // The depth counter.
    int digitCells = 4;
    float newUnitPos = 25.0f;
    float fakeUnitPos = 60.0f;
    // The battery.
    float chargePerTapMultiplier = 1.1f;
    // Clip lengths, seconds.
    float slideDownClip = 0.4f;
    float chargeBatteryClip = 0.3f;

    // Reads the text; problems (each a short line) go to `problems`. A text that is no JSON object
    // gives the defaults.
    static MainSceneSettings Read(std::string_view text, std::vector<std::string>* problems = nullptr);
};

// Reads the scene's values from a file (a missing or damaged file: the defaults, with a warning).
MainSceneSettings ReadMainSceneSettings(const std::filesystem::path& file);

}  // namespace Korvel::Delvmar
