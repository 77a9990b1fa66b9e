#pragma once

#include "platform/engine/Math.h"

namespace render2d {

// What the game asks of the camera it draws the mine through: the screen's shape and the mapping
// between screen pixels (origin bottom left) and the 2D world. Tests may serve it without an engine
// camera.
class IOrthographicCamera {
public:
    virtual ~IOrthographicCamera() = default;
    // Half the visible world height.
    virtual float OrthographicSize() const = 0;
    // Screen width / height; 0 when the screen has no height.
    virtual float Aspect() const = 0;
    // The returned point lies on the world's plane (depth 0).
    virtual engine::Vector3 ScreenToWorldPoint(engine::Vector3 screen) const = 0;
    virtual engine::Vector3 WorldToScreenPoint(engine::Vector3 world) const = 0;
    virtual engine::Vector3 Forward() const = 0;
};

}  // namespace render2d
