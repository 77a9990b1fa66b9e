#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Korvel::Delvmar {

namespace Drop {
class Loot;
}

// A rectangle in world units set in the scene: the spawner's spawn area.
struct Confines {
    float yMin = 0.0f;
    float yMax = 0.0f;
    float xMin = 0.0f;
    float xMax = 0.0f;
};

// One weighted choice: the index it gives and its weight.
struct IntRange {
    int32_t Index = 0;
    float Weight = 0.0f;
};

class RandomRange {
public:
    RandomRange() = delete;
    static constexpr const char* emptyMessage = "At least one range must be included.";
    // Weighted choice over ranges with a uniform value in [0, 1] from the engine's random source.
    // An empty list is a set-up error: throws std::invalid_argument with emptyMessage.
    static int32_t Range(std::span<const IntRange> ranges);
    // The same choice for a given value in [0, 1]: the first range (but the last) whose running
    // share of the weights reaches the value, else the last one.
    static int32_t Range(std::span<const IntRange> ranges, float value);
};

// The idle loot stream at one side of the drill: the resources whose icons it plays. The
// spawner replaces the list as resources appear.
class SpawnResPoint : public engine::Component {
public:
    std::vector<engine::Ref<Drop::Loot>> lootList;
};

}  // namespace Korvel::Delvmar
