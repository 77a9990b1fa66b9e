/*
 * Turns linear progress into eased progress, with the ends cut off first so each curve gives
 * exactly 0 and 1 there.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace tween {

float Evaluate(Ease ease, float t) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InExpo: return std::pow(2.0f, 10.0f * (t - 1.0f));
        // Overshoots before it settles: t = 0.5 gives about 1.09.
        case Ease::OutBack: {
            constexpr float s = 1.70158f;
            const float u = t - 1.0f;
            return 1.0f + (s + 1.0f) * u * u * u + s * u * u;
        }
    }
    return t;
}

}  // namespace tween
