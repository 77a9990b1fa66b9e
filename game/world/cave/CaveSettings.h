#pragma once

#include <string>
#include <string_view>

#include "platform/engine/Math.h"

namespace Korvel::Delvmar {

// The cave's values in the Main scene's settings ("cave" in main_scene.json); anything missing
// or of the wrong kind keeps its default.
struct CaveSettings {
    float backgroundParallax = 0.5f;
    float strip1Modifier = 1.0f;
    float strip2Modifier = 1.0f;
    struct Column {
        float scrollSpeedModifier = 1.0f;
        int alignment = 0;
        float minHeightOrigin = 2.0f;
        int orderInLayer = 5;
    };
    Column left{1.0f, 0, 2.0f, 5};
    Column right{1.0f, 1, 2.0f, 5};
    int curves = 4;
    engine::Vector2 speedRange{80, 160};
    engine::Vector2 emitIntervalRange{0.8f, 2.5f};
    engine::Vector2 scaleRange{0.6f, 1.2f};
    engine::Vector2 rotationSpeedRange{-90, 90};
    engine::Vector2 shakeAmplitude{2, 8};
    engine::Vector2 shakePeriod{0.6f, 1.4f};
    int stoneCount = 12;
};

// The reason for a text that is no JSON object lands in `error`; the defaults are returned then.
CaveSettings ReadCaveSettings(std::string_view text, std::string* error = nullptr);

}  // namespace Korvel::Delvmar
