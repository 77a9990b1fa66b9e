#include "platform/window/SoftTriangles.h"

#include <algorithm>
#include <cstdint>

#include "platform/window/SoftBlend.h"

namespace window::soft {

namespace {

// SDL's software triangles keep corners in fixed point with one fraction bit: pixel centres.
constexpr int kFracBits = 1;

struct SoftPoint {
    int64_t x, y;
};

int64_t SoftCross(const SoftPoint& a, const SoftPoint& b, int64_t cx, int64_t cy) {
    return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
}

bool SoftTopLeft(const SoftPoint& a, const SoftPoint& b, bool clockwise) {
    if (clockwise) return (a.y == b.y && a.x < b.x) || b.y < a.y;
    return (a.y == b.y && b.x < a.x) || a.y < b.y;
}

// x / d rounded down, d > 0.
int64_t FloorDiv(int64_t x, int64_t d) { return x >= 0 ? x / d : -((-x + d - 1) / d); }

// The first x >= 0 where w + step * x >= 0, or the last where it holds when step < 0: the row's
// span inside one edge.
void SoftEdgeSpan(int64_t w, int64_t step, int64_t& from, int64_t& to) {
    if (step > 0) {
        if (w < 0) from = std::max(from, FloorDiv(-w + step - 1, step));
    } else if (step < 0) {
        to = std::min(to, FloorDiv(w, -step));
    } else if (w < 0) {
        to = from - 1;
    }
}

}  // namespace

bool Drawable(SDL_FPoint xy, SDL_FPoint uv) {
    // Within these the 64-bit sums below cannot overflow.
    constexpr float kFar = 1 << 20;
    return xy.x > -kFar && xy.x < kFar && xy.y > -kFar && xy.y < kFar && uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1;
}

bool SdlMayCopyQuad(const SDL_FPoint p[4]) {
    return (p[0].x == p[1].x && p[2].x == p[3].x && p[0].y == p[3].y && p[1].y == p[2].y) ||
           (p[0].y == p[1].y && p[2].y == p[3].y && p[0].x == p[3].x && p[1].x == p[2].x);
}

void BlitTriangle(const Target& target, const Texels& texels, const SDL_FPoint xy[3], const SDL_FPoint uv[3],
                  SDL_Color color) {
    if (target.pixels == nullptr || texels.pixels == nullptr || texels.width <= 0 || texels.height <= 0 ||
        texels.width > (1 << 15) || texels.height > (1 << 15))
        return;
    SoftPoint d[3], s[3];
    for (int i = 0; i < 3; ++i) {
        if (!Drawable(xy[i], uv[i])) return;
        // Cut as SDL cuts them: towards zero, to whole pixels and whole texels.
        d[i] = {static_cast<int64_t>(static_cast<int>(xy[i].x)) * (1 << kFracBits),
                static_cast<int64_t>(static_cast<int>(xy[i].y)) * (1 << kFracBits)};
        s[i] = {static_cast<int>(uv[i].x * static_cast<float>(texels.width)),
                static_cast<int>(uv[i].y * static_cast<float>(texels.height))};
    }
    // SDL pulls the corners on the far texture edge in by a texel, so u = 1 reads the last column.
    const int64_t maxU = std::max({s[0].x, s[1].x, s[2].x}), minU = std::min({s[0].x, s[1].x, s[2].x});
    const int64_t maxV = std::max({s[0].y, s[1].y, s[2].y}), minV = std::min({s[0].y, s[1].y, s[2].y});
    for (SoftPoint& p : s) {
        if (maxU > minU && p.x == maxU) --p.x;
        if (maxV > minV && p.y == maxV) --p.y;
    }
    int64_t area = SoftCross(d[0], d[1], d[2].x, d[2].y);
    if (area == 0) return;
    // The bounds, without their last column and row (no centre of theirs is inside), clipped.
    const int64_t minX = std::min({d[0].x, d[1].x, d[2].x}), maxX = std::max({d[0].x, d[1].x, d[2].x});
    const int64_t minY = std::min({d[0].y, d[1].y, d[2].y}), maxY = std::max({d[0].y, d[1].y, d[2].y});
    int64_t bx0 = minX >> kFracBits, by0 = minY >> kFracBits;
    int64_t bx1 = bx0 + ((maxX - minX) >> kFracBits), by1 = by0 + ((maxY - minY) >> kFracBits);
    const SDL_Rect& c = target.clip;
    bx0 = std::max<int64_t>({bx0, 0, c.x});
    by0 = std::max<int64_t>({by0, 0, c.y});
    bx1 = std::min<int64_t>({bx1, target.width, static_cast<int64_t>(c.x) + c.w});
    by1 = std::min<int64_t>({by1, target.height, static_cast<int64_t>(c.y) + c.h});
    if (bx1 <= bx0 || by1 <= by0) return;

    const bool clockwise = area > 0;
    const int64_t sign = clockwise ? 1 : -1;
    area = clockwise ? area : -area;
    // Steps of the three edge values per pixel to the right and per row down.
    const int64_t stepX[3] = {sign * (d[1].y - d[2].y) * 2, sign * (d[2].y - d[0].y) * 2, sign * (d[0].y - d[1].y) * 2};
    const int64_t stepY[3] = {sign * (d[2].x - d[1].x) * 2, sign * (d[0].x - d[2].x) * 2, sign * (d[1].x - d[0].x) * 2};
    const int64_t px = bx0 * 2 + 1, py = by0 * 2 + 1;  // the first pixel's centre
    int64_t row[3] = {sign * SoftCross(d[1], d[2], px, py), sign * SoftCross(d[2], d[0], px, py),
                      sign * SoftCross(d[0], d[1], px, py)};
    const int64_t bias[3] = {SoftTopLeft(d[1], d[2], clockwise) ? 0 : -1, SoftTopLeft(d[2], d[0], clockwise) ? 0 : -1,
                             SoftTopLeft(d[0], d[1], clockwise) ? 0 : -1};
    // A texel position is (w0 (s0 - s2) + w1 (s1 - s2)) / area + s2, cut down.
    const int64_t ux0 = s[0].x - s[2].x, ux1 = s[1].x - s[2].x, uy0 = s[0].y - s[2].y, uy1 = s[1].y - s[2].y;
    const int64_t du = stepX[0] * ux0 + stepX[1] * ux1, dv = stepX[0] * uy0 + stepX[1] * uy1;
    const int64_t duQ = FloorDiv(du, area), duR = du - duQ * area;
    const int64_t dvQ = FloorDiv(dv, area), dvR = dv - dvQ * area;
    const bool white = color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
    const int64_t lastU = texels.width - 1, lastV = texels.height - 1, stride = texels.width;
    const uint32_t* __restrict pixels = texels.pixels;

    for (int64_t y = by0; y < by1; ++y) {
        int64_t from = 0, to = bx1 - bx0 - 1;
        for (int k = 0; k < 3; ++k) SoftEdgeSpan(row[k] + bias[k], stepX[k], from, to);
        if (from <= to) {
            const int64_t w0 = row[0] + stepX[0] * from, w1 = row[1] + stepX[1] * from;
            const int64_t nu = w0 * ux0 + w1 * ux1 + s[2].x * area, nv = w0 * uy0 + w1 * uy1 + s[2].y * area;
            int64_t qu = FloorDiv(nu, area), ru = nu - qu * area;
            int64_t qv = FloorDiv(nv, area), rv = nv - qv * area;
            uint32_t* __restrict out = target.pixels + y * target.pitch + bx0;
            for (int64_t x = from; x <= to; ++x) {
                // Nearest texel, never outside the picture.
                const int64_t tu = std::clamp<int64_t>(qu, 0, lastU), tv = std::clamp<int64_t>(qv, 0, lastV);
                const uint32_t texel = pixels[tv * stride + tu];
                // Full and clear texels in full colour come out of SDL's arithmetic unchanged.
                if (!white || (texel >> 24) - 1u < 254u) out[x] = BlendModulated(texel, out[x], color);
                else if (texel >> 24) out[x] = texel;
                qu += duQ;
                ru += duR;
                if (ru >= area) ru -= area, ++qu;
                qv += dvQ;
                rv += dvR;
                if (rv >= area) rv -= area, ++qv;
            }
        }
        for (int k = 0; k < 3; ++k) row[k] += stepY[k];
    }
}

}  // namespace window::soft
