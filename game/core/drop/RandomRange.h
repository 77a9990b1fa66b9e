#pragma once

#include <span>

namespace Korvel::Delvmar {

struct IntRange {
    int Index = 0;
    float Weight = 0.0f;
    IntRange() = default;
    IntRange(int index, float weight) : Index(index), Weight(weight) {}
};

// A weighted random choice.
class RandomRange {
public:
    RandomRange() = delete;
    // std::invalid_argument "At least one range must be included." for no element; one element
    // is returned without drawing.
    static int Range(std::span<const IntRange> ranges);
    // The same with the uniform value v in [0, 1] given: the first element (but the last) whose
    // running share of the total weight reaches v, else the last one. All weights 0 make every
    // share not a number, so the last is chosen.
    static int RangeAt(std::span<const IntRange> ranges, float v);
};

}  // namespace Korvel::Delvmar
