/*
 * Checks that window::soft::BlitTriangle draws textured, tinted triangles exactly as SDL's
 * software geometry does. Corners turns a QuadCase into corner and texture positions, Quad draws
 * them through SDL into a surface and through the blitter into a vector, and Differing compares
 * the results. Reset has to run before each quad, since Quad draws over whatever both targets
 * hold. Input the blitter cannot draw is tried without SDL and must leave the target untouched.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/window/SoftTriangles.h"

namespace {

constexpr int kW = 160, kH = 120, kTex = 64;

// A picture with every kind of pixel: opaque, see-through and clear.
std::vector<uint32_t> Picture() {
    std::vector<uint32_t> p(kTex * kTex);
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x) {
            // Diagonal bands of 8 x 8 tiles take turns: tile (0, 0) is opaque, tile (1, 0) has
            // alpha 128, and tile (2, 0) starts at alpha 64 and varies. Clear texels come from the
            // wrap, as at (56, 32), where 224 + 32 = 256 gives 0.
            const uint32_t a = (x / 8 + y / 8) % 3 == 0 ? 255u : (x / 8 + y / 8) % 3 == 1 ? 0x80u : (x * 4 + y) % 256u;
            // Red grows by 4 a column and green by 4 a row, up to 252, so sampling a neighbouring
            // texel changes the colour.
            p[static_cast<size_t>(y) * kTex + x] =
                (a << 24) | (static_cast<uint32_t>(x * 4) << 16) | (static_cast<uint32_t>(y * 4) << 8) | ((x ^ y) * 4u & 0xff);
        }
    return p;
}

// The same triangles drawn by SDL's software geometry and by the direct blitter, over the same
// opaque background.
struct Pair {
    std::vector<uint32_t> texels = Picture();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* texture = nullptr;
    std::vector<uint32_t> ours;

    Pair() {
        // The texture made as the presenter makes it: from RGBA bytes.
        std::vector<uint8_t> rgba(texels.size() * 4);
        for (size_t i = 0; i < texels.size(); ++i) {
            const uint32_t t = texels[i];
            rgba[i * 4 + 0] = static_cast<uint8_t>(t >> 16);
            rgba[i * 4 + 1] = static_cast<uint8_t>(t >> 8);
            rgba[i * 4 + 2] = static_cast<uint8_t>(t);
            rgba[i * 4 + 3] = static_cast<uint8_t>(t >> 24);
        }
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kTex, kTex, 32, kTex * 4, SDL_PIXELFORMAT_RGBA32);
        texture = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        Reset();
    }
    ~Pair() {
        SDL_DestroyTexture(texture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Reset() {
        SDL_RenderSetClipRect(renderer, nullptr);
        SDL_RenderFlush(renderer);
        auto* px = static_cast<uint32_t*>(surface->pixels);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                px[y * (surface->pitch / 4) + x] =
                    0xff000000u | (static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(y * 2) << 8) | 0x40u;
        // ours takes whole rows of the surface, padding included, so both sides share one pitch
        // and Differing can compare them index by index.
        ours.assign(px, px + static_cast<size_t>(kH) * (surface->pitch / 4));
    }
    // A quad as two triangles around its first corner, as the presenter draws one.
    void Quad(const SDL_FPoint xy[4], const SDL_FPoint uv[4], SDL_Color color, const SDL_Rect* clip = nullptr) {
        SDL_RenderSetClipRect(renderer, clip);
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        SDL_Vertex v[4];
        // SDL_RenderGeometry tints by the vertices' own colours; the same one at all four corners
        // gives the flat tint that the blitter takes as a single colour.
        for (int i = 0; i < 4; ++i) v[i] = {xy[i], color, uv[i]};
        const int fan[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer, texture, v, 4, fan, 6);
        SDL_RenderFlush(renderer);
        window::soft::Target t;
        t.pixels = ours.data();
        t.pitch = surface->pitch / 4;
        t.width = kW;
        t.height = kH;
        t.clip = clip ? *clip : SDL_Rect{0, 0, kW, kH};
        const window::soft::Texels tex{texels.data(), kTex, kTex};
        // k = 0 gives corners 0, 1, 2 and k = 1 gives 0, 2, 3. They share the edge from corner 0
        // to corner 2, where a pixel blended twice or missed would show up as a difference.
        for (int k = 0; k < 2; ++k) {
            const SDL_FPoint p[3] = {xy[0], xy[fan[k * 3 + 1]], xy[fan[k * 3 + 2]]};
            const SDL_FPoint q[3] = {uv[0], uv[fan[k * 3 + 1]], uv[fan[k * 3 + 2]]};
            window::soft::BlitTriangle(t, tex, p, q, color);
        }
    }
    // Pixels that differ, and by how much at most in any channel.
    int Differing(int* worst = nullptr) const {
        const auto* px = static_cast<const uint32_t*>(surface->pixels);
        int n = 0, most = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (px[i] == ours[i]) continue;
            ++n;
            for (int s = 0; s < 32; s += 8)
                most = std::max(most, std::abs(static_cast<int>((px[i] >> s) & 0xff) - static_cast<int>((ours[i] >> s) & 0xff)));
        }
        if (worst) *worst = most;
        return n;
    }
};

// Centre and half sizes are in target pixels. The default u range is columns 16 to 48 of the
// picture's 64, so a quad 100 pixels wide stretches 32 texels about threefold.
struct QuadCase {
    const char* name;
    float cx, cy, halfW, halfH, degrees;
    bool flipU;
    SDL_Color color;
    float uLow = 0.25f, uHigh = 0.75f, vLow = 0.0f, vHigh = 1.0f;  // the part of the picture
};

// The corners go round the quad in turn, as Quad's fan needs to cover it without crossing. y grows
// downwards, so the picture's first row, v = 0, lies at the bottom of an unturned quad.
void Corners(const QuadCase& c, SDL_FPoint xy[4], SDL_FPoint uv[4]) {
    const float a = c.degrees * 3.14159265f / 180.0f, cs = std::cos(a), sn = std::sin(a);
    const float k[4][2] = {{-c.halfW, -c.halfH}, {-c.halfW, c.halfH}, {c.halfW, c.halfH}, {c.halfW, -c.halfH}};
    // Mirroring swaps only the texture positions; the corners and their winding stay as they are.
    const float u0 = c.flipU ? c.uHigh : c.uLow, u1 = c.flipU ? c.uLow : c.uHigh;
    const float t[4][2] = {{u0, c.vHigh}, {u0, c.vLow}, {u1, c.vLow}, {u1, c.vHigh}};
    for (int i = 0; i < 4; ++i) {
        // A turn about the centre: for the quarter turn at (80, 60) with half sizes 30 and 20,
        // corner (-30, -20) lands at x = 80 + 20 = 100, y = 60 - 30 = 30.
        xy[i] = {c.cx + cs * k[i][0] - sn * k[i][1], c.cy + sn * k[i][0] + cs * k[i][1]};
        uv[i] = {t[i][0], t[i][1]};
    }
}

TEST(SoftTrianglesTest, TurnedScaledFlippedAndTintedQuadsMatchSdlsGeometry) {
    const QuadCase cases[] = {
        {"turned", 80, 60, 30, 30, 17, false, {255, 255, 255, 255}},
        {"turned far", 80, 60, 40, 25, 123.5f, false, {255, 255, 255, 255}},
        {"scaled up", 70.3f, 55.7f, 50, 45, 4, false, {255, 255, 255, 255}},
        {"scaled down", 40.5f, 30.5f, 9, 7, 60, false, {255, 255, 255, 255}},
        {"mirrored", 80, 60, 30, 30, 200, true, {255, 255, 255, 255}},
        {"tinted", 80, 60, 30, 30, 33, false, {200, 120, 60, 255}},
        {"faded", 80, 60, 30, 30, 290, false, {255, 255, 255, 128}},
        {"tinted and faded", 80, 60, 30, 30, 45, false, {90, 200, 255, 77}},
        {"partly off screen", 150, 10, 35, 35, 30, false, {255, 255, 255, 255}},
        {"mostly off the left", -20, 100, 35, 35, 75, false, {255, 255, 255, 255}},
        {"upright", 80.5f, 60.25f, 30, 20, 0, false, {255, 255, 255, 255}},
        {"upright mirrored", 80, 60, 30, 20, 0, true, {255, 255, 255, 200}},
        {"a quarter turn", 80, 60, 30, 20, 90, false, {255, 255, 255, 255}},
    };
    Pair pair;
    for (const QuadCase& c : cases) {
        SCOPED_TRACE(c.name);
        pair.Reset();
        SDL_FPoint xy[4], uv[4];
        Corners(c, xy, uv);
        // SDL may copy an upright one (also a quarter turn, whose corners are upright floats): the
        // presenter leaves those to it.
        const bool upright = c.degrees == 0 || c.degrees == 90;
        EXPECT_EQ(window::soft::SdlMayCopyQuad(xy), upright);
        if (upright) continue;
        pair.Quad(xy, uv, c.color);
        int worst = 0;
        EXPECT_EQ(pair.Differing(&worst), 0) << "worst channel difference " << worst;
    }
}

TEST(SoftTrianglesTest, ClipRectsHoldAsSdlsDo) {
    Pair pair;
    // The quad below reaches from about x 28 to 132 and y 8 to 112. The first clip lies within it,
    // the second misses it, the third cuts a corner and runs past the 160 x 120 target, and the
    // last has no area.
    const SDL_Rect clips[] = {{60, 40, 30, 25}, {0, 0, 10, 10}, {100, 90, 200, 200}, {70, 50, 0, 0}};
    for (const SDL_Rect& clip : clips) {
        SCOPED_TRACE(std::to_string(clip.x) + "," + std::to_string(clip.y));
        pair.Reset();
        SDL_FPoint xy[4], uv[4];
        Corners({"", 80, 60, 40, 40, 21, false, {255, 255, 255, 200}}, xy, uv);
        pair.Quad(xy, uv, {255, 255, 255, 200}, &clip);
        EXPECT_EQ(pair.Differing(), 0);
    }
}

TEST(SoftTrianglesTest, DegenerateAndWildQuadsDrawNothingOrTheSameAsSdl) {
    Pair pair;
    // All corners on one line, one point, and corners far outside the screen.
    const SDL_FPoint lines[][4] = {{{10, 10}, {20, 20}, {30, 30}, {40, 40}},
                                   {{50, 50}, {50, 50}, {50, 50}, {50, 50}},
                                   {{10, 10}, {10.4f, 80}, {10.7f, 80}, {10.2f, 10}}};
    // These positions span the whole picture. The third quad above is not quite a line but a
    // sliver less than a pixel wide that still spans y 10 to 80.
    const SDL_FPoint uv[4] = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (const auto& xy : lines) {
        pair.Reset();
        pair.Quad(xy, uv, {255, 255, 255, 255});
        EXPECT_EQ(pair.Differing(), 0);
    }
    // Not a number, huge, or texture positions outside the picture (SDL repeats it): the
    // blitter draws nothing (the presenter leaves those to SDL) and does not crash.
    const float nan = std::nanf("");
    const SDL_FPoint wild[][3] = {{{nan, 0}, {100, 5}, {5, 100}},
                                  {{10, 10}, {1e30f, 5}, {5, -1e30f}},
                                  {{10, 10}, {3e6f, 50}, {50, 90}}};
    const SDL_FPoint outside[3] = {{0, 1}, {0, 0}, {1.5f, 0}};
    // From here the blitter runs alone and the target only has to stay as it was filled. The wild
    // corners come with good texture positions and the last call does the reverse, so each kind of
    // bad input must be turned down by itself.
    std::vector<uint32_t> px(kW * kH, 0xff000000u);
    window::soft::Target t{px.data(), kW, kW, kH, {0, 0, kW, kH}};
    const window::soft::Texels tex{pair.texels.data(), kTex, kTex};
    for (const auto& w : wild) window::soft::BlitTriangle(t, tex, w, uv, {255, 255, 255, 255});
    const SDL_FPoint inside[3] = {{10, 10}, {100, 10}, {10, 100}};
    window::soft::BlitTriangle(t, tex, inside, outside, {255, 255, 255, 255});
    for (uint32_t p : px) ASSERT_EQ(p, 0xff000000u);
    // Drawable judges one corner together with its texture position. A position of 1 still counts
    // as within the picture, 1.5 does not, and lying off screen is no reason to refuse: -5000
    // passes.
    EXPECT_FALSE(window::soft::Drawable({10, 10}, {1.5f, 0}));
    EXPECT_FALSE(window::soft::Drawable({nan, 10}, {0, 0}));
    EXPECT_TRUE(window::soft::Drawable({-5000, 10}, {1, 0}));
}

// Many random small and large triangles, turned every way.
TEST(SoftTrianglesTest, RandomQuadsMatchSdlsGeometry) {
    Pair pair;
    std::mt19937 random(57);
    // Centres fall between -20 and 180 across and, after the factor 0.7 below, between -14 and 126
    // down, so some quads hang over the target's edges.
    std::uniform_real_distribution<float> at(-20, 180), size(1, 60), turn(0, 360), unit(0, 1);
    int differing = 0;
    for (int i = 0; i < 200; ++i) {
        pair.Reset();
        SDL_FPoint xy[4], uv[4];
        // Any part of the picture, cut anywhere between texels.
        const float u = unit(random) * 0.8f, v = unit(random) * 0.8f;
        // Braces evaluate left to right, which fixes the order of the random draws. The high u
        // lies between u + 0.01 and 1: u = 0.5 with a draw of 0.5 gives 0.51 + 0.245 = 0.755. i
        // stops at 199, so 40 + i is at most 239 and fits a Uint8.
        const QuadCase c{"", at(random), at(random) * 0.7f, size(random), size(random), turn(random), unit(random) < 0.3f,
                         {static_cast<Uint8>(unit(random) < 0.5f ? 255 : 40 + i), 255, 255,
                          static_cast<Uint8>(unit(random) < 0.5f ? 255 : 30 + i)},
                         u, u + 0.01f + unit(random) * (1.0f - u - 0.01f), v, v + 0.01f + unit(random) * (1.0f - v - 0.01f)};
        Corners(c, xy, uv);
        pair.Quad(xy, uv, c.color);
        // Quads that SDL may copy instead of drawing as triangles are drawn but not counted, since
        // the blitter is not held to match those.
        if (!window::soft::SdlMayCopyQuad(xy)) differing += pair.Differing();
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
