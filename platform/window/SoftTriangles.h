#pragma once

#include <SDL.h>

#include <cstdint>

namespace window::soft {

// A 32-bit ARGB8888 surface drawn into directly (the offscreen target), with the clip in force.
struct Target {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // in pixels
    int width = 0, height = 0;
    SDL_Rect clip{0, 0, 0, 0};
};

// A picture's pixels as ARGB8888 words, not premultiplied.
struct Texels {
    const uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

// One textured triangle drawn as SDL's software renderer draws it through `SDL_RenderGeometry`
// (corners cut to whole pixels, texture positions to whole texels, top-left fill rule, nearest
// texel), but straight into the target: SDL goes through a temporary surface of the triangle's
// bounds and blends that whole. `xy` in target pixels, `uv` in 0..1 of the picture; the colour
// modulates the texels, then they are blended over the target as SDL's blend mode does.
void BlitTriangle(const Target& target, const Texels& texels, const SDL_FPoint xy[3], const SDL_FPoint uv[3],
                  SDL_Color color);

// Whether a corner is one the blitter draws: within a million pixels of the screen, its texture
// position inside the picture (SDL repeats the picture outside it). Others draw nothing.
bool Drawable(SDL_FPoint xy, SDL_FPoint uv);

// A fan of four corners that is an upright rectangle on the screen: SDL may draw that as a copy
// rather than as triangles (whatever its texture's turn), so it is left to SDL.
bool SdlMayCopyQuad(const SDL_FPoint xy[4]);

}  // namespace window::soft
