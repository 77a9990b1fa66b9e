#pragma once

#include "platform/window/SoftTriangles.h"

#include <SDL.h>

namespace window::soft {

// One upright copy (`SDL_RenderCopyF` of a picture part) drawn straight into the target as SDL's
// software renderer draws it: the rectangle cut to whole pixels (position and size apart, towards
// zero), the nearest texel of its 16.16 stepping when scaled, the colour modulating the texels,
// blended (`blend`) or copied. Answers false, drawing nothing, for what it does not draw as SDL
// does (a scaled copy that a clip cuts inside the target, a part outside the picture): SDL draws those.
bool BlitCopy(const Target& target, const Texels& texels, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color color,
              bool blend);

}  // namespace window::soft
