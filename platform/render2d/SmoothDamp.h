#pragma once

#include <limits>

#include "platform/engine/Math.h"

namespace render2d {

// Moves current toward target as a critically damped spring that takes about smoothTime
// seconds; velocity is carried between calls. The step never overshoots the target, and the
// change per call is limited to maxSpeed * smoothTime.
engine::Vector3 SmoothDamp(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity, float smoothTime,
                           float deltaTime, float maxSpeed = std::numeric_limits<float>::infinity());

}  // namespace render2d
