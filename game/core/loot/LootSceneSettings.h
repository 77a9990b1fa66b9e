#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/core/state/Confines.h"
#include "platform/engine/Math.h"

namespace Korvel::Delvmar {

// The spawner's and the drops' scene values, the "loot" section of
// assets/settings/main_scene.json. A missing, damaged or out-of-range value keeps its default
// and is reported.
struct LootSceneSettings {
    static constexpr const char* kFileName = "main_scene.json";
    static constexpr const char* kSection = "loot";

    Confines confines{-10.0f, 150.0f, -450.0f, 450.0f};
    float yDestroyLootPosition = 2000.0f;
    engine::Vector2 tapAreaWithoutClickBoost{140.0f, 140.0f};
    engine::Vector2 tapAreaWithClickBoost{220.0f, 220.0f};
    int boxHealth = 5;
    // World units per sprite pixel of the drops' pictures.
    float spriteScale = 3.0f;
    // Clip lengths in seconds: the box's skeleton, its label and the barrel.
    std::vector<std::pair<std::string, float>> clips{{"idle_5", 1.0f}, {"5-4", 0.25f}, {"4-3", 0.25f},
                                                     {"3-2", 0.25f},   {"2-1", 0.25f}, {"1-0", 0.5f},
                                                     {"ShowLabelRes", 1.0f}, {"BarrelAnimation", 0.3f}};

    float Clip(std::string_view name) const;

    // Never fails: problems (short lines) go to `problems`.
    static LootSceneSettings Parse(std::string_view text, std::vector<std::string>* problems = nullptr);
    // <assets>/settings/main_scene.json; the defaults, with a warning, when it cannot be read.
    static LootSceneSettings Load();
};

}  // namespace Korvel::Delvmar
