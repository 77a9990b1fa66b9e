#include "platform/ui/ScreenPlane.h"

namespace ui {

bool ScreenPointToRectPlane(const RectTransform* rect, Vector2 screenPoint, const ScreenToWorld& camera, Vector2& world) {
    if (rect == nullptr) return false;
    if (!camera) {
        world = screenPoint;
        return true;
    }
    // UI rectangles lie in the z = 0 plane of their canvas.
    const Vector3 point = camera(Vector3{screenPoint.x, screenPoint.y, 0});
    world = {point.x, point.y};
    return true;
}

}  // namespace ui
