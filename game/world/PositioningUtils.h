#pragma once

#include "platform/engine/Math.h"

namespace Korvel::Delvmar {

// Screen sizes for the mine's world.
struct PositioningUtils {
    // The screen's size in pixels (width, height), read each time.
    static engine::Vector2 TopRight();
    // TopRight() / scale: with the mine camera's ScreenScale the screen in world units.
    static engine::Vector2 GetTopRightPosition(float scale);
};

}  // namespace Korvel::Delvmar
