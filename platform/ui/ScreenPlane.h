#pragma once

#include <functional>

#include "platform/engine/Math.h"
#include "platform/ui/RectTransform.h"

namespace ui {

// How a camera turns a screen point (pixels, z = distance into the scene) into a world point.
// Empty for an overlay canvas, which has no camera.
using ScreenToWorld = std::function<Vector3(Vector3)>;

// The world point on the rectangle's plane under a screen point. An overlay canvas's world is the
// screen, so without a camera the world point is the screen point. False without a rectangle.
bool ScreenPointToRectPlane(const RectTransform* rect, Vector2 screenPoint, const ScreenToWorld& camera, Vector2& world);

}  // namespace ui
