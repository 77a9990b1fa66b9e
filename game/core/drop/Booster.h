#pragma once

#include <cstdint>

#include "platform/engine/Component.h"

namespace Korvel::Delvmar::Drop {

// A booster drop's configured values; the spawner writes the first three into the templates.
class Booster : public engine::Component {
public:
    float workTime = 0.0f;    // seconds
    float multiplier = 0.0f;
    float dropChance = 0.0f;  // the spawner's weight
    int32_t effectIndex = 0;
};

}  // namespace Korvel::Delvmar::Drop
