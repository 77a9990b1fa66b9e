#pragma once

#include <SDL.h>

#include <cstdint>

// The pixel arithmetic SDL's software renderer uses, shared by the direct triangles and copies.
namespace window::soft {

// x / 255 for x up to 255 * 255 (a product of two channels), by a multiply: the compiler may
// otherwise leave a division in the loop.
inline uint32_t Div255(uint32_t x) { return (x * 0x8081u) >> 23; }

// SDL's blend of a modulated ARGB texel over the target, in its own integer steps (divisions by
// 255, the colour premultiplied first).
inline uint32_t BlendModulated(uint32_t s, uint32_t d, SDL_Color m) {
    uint32_t sr = (s >> 16) & 0xff, sg = (s >> 8) & 0xff, sb = s & 0xff, sa = s >> 24;
    uint32_t dr = (d >> 16) & 0xff, dg = (d >> 8) & 0xff, db = d & 0xff, da = d >> 24;
    sr = Div255(sr * m.r);
    sg = Div255(sg * m.g);
    sb = Div255(sb * m.b);
    sa = Div255(sa * m.a);
    if (sa < 255) {
        sr = Div255(sr * sa);
        sg = Div255(sg * sa);
        sb = Div255(sb * sa);
    }
    dr = sr + Div255((255 - sa) * dr);
    dg = sg + Div255((255 - sa) * dg);
    db = sb + Div255((255 - sa) * db);
    da = sa + Div255((255 - sa) * da);
    return (da << 24) | (dr << 16) | (dg << 8) | db;
}

}  // namespace window::soft
