/*
 * Picks an index by weight: one overload draws the random value, the other walks the running
 * shares.
 */
#include "game/core/spawn/SpawnTypes.h"

#include <stdexcept>

#include "platform/engine/Random.h"

namespace Korvel::Delvmar {

int32_t RandomRange::Range(std::span<const IntRange> ranges) {
    if (ranges.empty()) throw std::invalid_argument(emptyMessage);
    // A single range needs no random draw.
    if (ranges.size() == 1) return ranges.front().Index;
    return Range(ranges, engine::Random::Value());
}

int32_t RandomRange::Range(std::span<const IntRange> ranges, float value) {
    if (ranges.empty()) throw std::invalid_argument(emptyMessage);
    if (ranges.size() == 1) return ranges.front().Index;
    float sum = 0.0f;
    for (const auto& range : ranges) sum += range.Weight;
    // No positive total: no share reaches any value, the last range it is.
    if (!(sum > 0.0f)) return ranges.back().Index;
    // Weights 1 and 3 give shares 0.25 and 0.75: value 0.2 picks the first, 0.6 the last.
    float running = 0.0f;
    for (size_t i = 0; i + 1 < ranges.size(); ++i) {
        running += ranges[i].Weight / sum;
        if (running >= value) return ranges[i].Index;
    }
    return ranges.back().Index;
}

}  // namespace Korvel::Delvmar
