#include "platform/render2d/SmoothDamp.h"

#include <algorithm>

namespace render2d {

engine::Vector3 SmoothDamp(engine::Vector3 current, engine::Vector3 target, engine::Vector3& velocity, float smoothTime,
                           float deltaTime, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const engine::Vector3 originalTarget = target;
    engine::Vector3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    const float length = change.Magnitude();
    if (length > maxChange && length > 0.0f) change = change / length * maxChange;
    target = current - change;
    const engine::Vector3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * e;
    engine::Vector3 output = target + (change + temp) * e;
    const engine::Vector3 toTarget = originalTarget - current;
    const engine::Vector3 past = output - originalTarget;
    if (toTarget.x * past.x + toTarget.y * past.y + toTarget.z * past.z > 0.0f) {
        output = originalTarget;
        velocity = {};
    }
    return output;
}

}  // namespace render2d
