#pragma once

#include <cstdint>

#include "platform/engine/Math.h"

class ColorUtils {
public:
    // 0xRRGGBBAA: red in the highest byte, alpha in the lowest, each byte / 255.
    static engine::Color FromHex(uint32_t value) {
        const auto part = [value](int shift) { return static_cast<float>((value >> shift) & 0xFFu) / 255.0f; };
        return {part(24), part(16), part(8), part(0)};
    }
};
