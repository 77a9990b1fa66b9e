/*
 * Picks an index by weight: Range draws the uniform number and RangeAt walks the running shares
 * with it.
 */
#include "game/core/drop/RandomRange.h"

#include <stdexcept>

#include "platform/engine/Random.h"

namespace Korvel::Delvmar {

int RandomRange::RangeAt(std::span<const IntRange> ranges, float v) {
    if (ranges.empty()) throw std::invalid_argument("At least one range must be included.");
    if (ranges.size() == 1) return ranges[0].Index;
    float total = 0.0f;
    for (const auto& r : ranges) total += r.Weight;
    float running = 0.0f;
    // Weights 1, 3 and 4 give running shares of 0.125 and 0.5, so 0.3 picks the second. The last
    // element needs no test and catches any rounding loss.
    for (size_t i = 0; i + 1 < ranges.size(); ++i) {
        running += ranges[i].Weight / total;
        if (v <= running) return ranges[i].Index;
    }
    return ranges.back().Index;
}

int RandomRange::Range(std::span<const IntRange> ranges) {
    if (ranges.size() <= 1) return RangeAt(ranges, 0.0f);
    return RangeAt(ranges, engine::Random::Value());
}

}  // namespace Korvel::Delvmar
