#include "platform/window/SoftCopies.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/window/SoftBlend.h"

namespace window::soft {

namespace {

// SDL's unscaled blend of an unmodulated ARGB texel: two channels at a time, weights by >> 8.
inline uint32_t CopyBlendShift(uint32_t s, uint32_t d) {
    const uint32_t a = s >> 24;
    const uint32_t rb = ((d & 0xff00ff) + (((s & 0xff00ff) - (d & 0xff00ff)) * a >> 8)) & 0xff00ff;
    const uint32_t g = ((d & 0xff00) + (((s & 0xff00) - (d & 0xff00)) * a >> 8)) & 0xff00;
    const uint32_t da = a + ((d >> 24) * (a ^ 0xff) >> 8);
    return (da << 24) | rb | g;
}

// An unblended copy: the modulated texel as it is.
inline uint32_t CopyModulate(uint32_t s, SDL_Color m) {
    const uint32_t r = Div255(((s >> 16) & 0xff) * m.r), g = Div255(((s >> 8) & 0xff) * m.g), b = Div255((s & 0xff) * m.b);
    const uint32_t a = Div255((s >> 24) * m.a);
    return (a << 24) | (r << 16) | (g << 8) | b;
}

enum class CopyRule { Copy, Modulate, BlendShift, BlendDiv };

template <CopyRule rule>
inline void CopyPixel(uint32_t& out, uint32_t s, SDL_Color m) {
    if constexpr (rule == CopyRule::Copy) {
        out = s;
    } else if constexpr (rule == CopyRule::Modulate) {
        out = CopyModulate(s, m);
    } else {
        // Full and clear texels come out of both blends unchanged when unmodulated.
        const uint32_t a = s >> 24;
        if (rule == CopyRule::BlendShift || (m.r & m.g & m.b & m.a) == 255) {
            if (a == 0) return;
            if (a == 255) {
                out = s;
                return;
            }
        }
        out = rule == CopyRule::BlendShift ? CopyBlendShift(s, out) : BlendModulated(s, out, m);
    }
}

// Rows of texels from `src` (its own pixel per target pixel, or SDL's 16.16 nearest steps over the
// whole `dst` when scaled) into the part of `dst` inside `cut`.
template <CopyRule rule>
void CopyRows(const Target& target, const Texels& texels, const SDL_Rect& src, const SDL_Rect& dst,
              const SDL_Rect& cut, SDL_Color m) {
    const bool scaled = src.w != dst.w || src.h != dst.h;
    const uint32_t incX = scaled ? (static_cast<uint32_t>(src.w) << 16) / static_cast<uint32_t>(dst.w) : 1u << 16;
    const uint32_t incY = scaled ? (static_cast<uint32_t>(src.h) << 16) / static_cast<uint32_t>(dst.h) : 1u << 16;
    const uint32_t startX = scaled ? incX / 2 : 0, startY = scaled ? incY / 2 : 0;
    const int skipX = cut.x - dst.x, skipY = cut.y - dst.y;
    uint32_t posY = startY + incY * static_cast<uint32_t>(skipY);
    // What a copy without blending writes depends on the source row alone: a row stretched from
    // the same one as the row above is that row again.
    constexpr bool fromSourceOnly = rule == CopyRule::Copy || rule == CopyRule::Modulate;
    int lastRow = -1;
    for (int y = 0; y < cut.h; ++y, posY += incY) {
        const int sourceRow = static_cast<int>(posY >> 16);
        const uint32_t* row = texels.pixels + static_cast<size_t>(src.y + sourceRow) * texels.width + src.x;
        uint32_t* out = target.pixels + static_cast<size_t>(cut.y + y) * target.pitch + cut.x;
        if (fromSourceOnly && sourceRow == lastRow) {
            std::memcpy(out, out - target.pitch, static_cast<size_t>(cut.w) * sizeof(uint32_t));
            continue;
        }
        lastRow = sourceRow;
        if (!scaled) {
            row += skipX;
            for (int x = 0; x < cut.w; ++x) CopyPixel<rule>(out[x], row[x], m);
        } else {
            uint32_t posX = startX + incX * static_cast<uint32_t>(skipX);
            for (int x = 0; x < cut.w; ++x, posX += incX) CopyPixel<rule>(out[x], row[posX >> 16], m);
        }
    }
}

}  // namespace

bool BlitCopy(const Target& target, const Texels& texels, const SDL_Rect& src, const SDL_FRect& dstF, SDL_Color color,
              bool blend) {
    if (target.pixels == nullptr || texels.pixels == nullptr) return false;
    if (src.x < 0 || src.y < 0 || src.w <= 0 || src.h <= 0 || src.x > texels.width - src.w || src.y > texels.height - src.h)
        return false;
    // Beyond these SDL's 16.16 steps and int sizes could overflow: left to it.
    constexpr float kFar = 1 << 20;
    if (!(dstF.x > -kFar && dstF.x < kFar && dstF.y > -kFar && dstF.y < kFar && dstF.w >= 0 && dstF.w < kFar &&
          dstF.h >= 0 && dstF.h < kFar) ||
        src.w >= (1 << 15) || src.h >= (1 << 15))
        return false;
    const SDL_Rect dst{static_cast<int>(dstF.x), static_cast<int>(dstF.y), static_cast<int>(dstF.w), static_cast<int>(dstF.h)};
    if (dst.w <= 0 || dst.h <= 0) return true;
    const SDL_Rect screen{0, 0, target.width, target.height};
    SDL_Rect clip{};
    if (!SDL_IntersectRect(&target.clip, &screen, &clip)) return true;
    const bool scaled = src.w != dst.w || src.h != dst.h;
    const bool inside = dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= target.width && dst.y + dst.h <= target.height;
    // A scaled copy within the target that the clip cuts: SDL shifts its source by its own float sums.
    if (scaled && inside && !SDL_RectEquals(&dst, &clip) &&
        !(dst.x >= clip.x && dst.y >= clip.y && dst.x + dst.w <= clip.x + clip.w && dst.y + dst.h <= clip.y + clip.h))
        return false;
    SDL_Rect cut{};
    if (!SDL_IntersectRect(&dst, &clip, &cut)) return true;
    const bool modulated = (color.r & color.g & color.b & color.a) != 255;
    // Scaled over the target's edge SDL stretches into a picture of the whole rectangle first and
    // blends that unscaled: the unscaled arithmetic.
    const bool shift = !modulated && (!scaled || !inside);
    if (blend && shift) CopyRows<CopyRule::BlendShift>(target, texels, src, dst, cut, color);
    else if (blend) CopyRows<CopyRule::BlendDiv>(target, texels, src, dst, cut, color);
    else if (modulated) CopyRows<CopyRule::Modulate>(target, texels, src, dst, cut, color);
    else CopyRows<CopyRule::Copy>(target, texels, src, dst, cut, color);
    return true;
}

}  // namespace window::soft
