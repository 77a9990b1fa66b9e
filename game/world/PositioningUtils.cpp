/*
 * Turns the current screen size into a vector, in pixels or divided by a scale.
 */
#include "game/world/PositioningUtils.h"

#include "platform/engine/Screen.h"

namespace Korvel::Delvmar {

engine::Vector2 PositioningUtils::TopRight() {
    return {static_cast<float>(engine::Screen::Width()), static_cast<float>(engine::Screen::Height())};
}

// The scale must not be zero; at 2, a 1080 by 1920 screen gives (540, 960).
engine::Vector2 PositioningUtils::GetTopRightPosition(float scale) { return TopRight() / scale; }

}  // namespace Korvel::Delvmar
