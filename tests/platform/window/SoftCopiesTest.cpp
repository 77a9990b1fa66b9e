/*
 * Checks that window::soft::BlitCopy writes the same pixels as SDL's software renderer, bit for
 * bit. CopyPair holds one random picture as plain texels and as two SDL textures. Each Copy resets
 * both targets to one random background, then lets SDL draw into its surface and the direct copy
 * into a vector, and Differences compares the two. The first test runs cases the direct copy must
 * take on, the second cases it must refuse without touching its target.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/window/SoftCopies.h"

namespace {

constexpr int kCopyW = 160, kCopyH = 120, kCopyTexW = 48, kCopyTexH = 40;

// SDL's software copies and the direct ones from the same picture over the same background (see-
// through too, so the target's alpha arithmetic shows).
struct CopyPair {
    std::vector<uint32_t> texels;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kCopyW, kCopyH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* rgbaTexture = nullptr;  // made from RGBA bytes, blended, as the presenter's pictures
    SDL_Texture* argbTexture = nullptr;  // of the target's format, unblended, as its opaque parts
    std::vector<uint32_t> background, ours;

    CopyPair() {
        std::mt19937 rng(57);
        texels.resize(kCopyTexW * kCopyTexH);
        for (uint32_t& t : texels) {
            // About a quarter of the texels become opaque, a quarter fully clear though still
            // coloured, and the rest keep a random alpha, so both ends of the alpha range and
            // values between are met.
            const uint32_t kind = rng() % 4;
            t = static_cast<uint32_t>(rng());
            if (kind == 0) t |= 0xff000000u;
            if (kind == 1) t &= 0x00ffffffu;
        }
        // RGBA32 means the bytes R, G, B, A in that order, while a texel is the word 0xAARRGGBB:
        // 0x80112233 becomes 11 22 33 80.
        std::vector<uint8_t> rgba(texels.size() * 4);
        for (size_t i = 0; i < texels.size(); ++i) {
            rgba[i * 4 + 0] = static_cast<uint8_t>(texels[i] >> 16);
            rgba[i * 4 + 1] = static_cast<uint8_t>(texels[i] >> 8);
            rgba[i * 4 + 2] = static_cast<uint8_t>(texels[i]);
            rgba[i * 4 + 3] = static_cast<uint8_t>(texels[i] >> 24);
        }
        // The surface only borrows these bytes; creating the texture copies them, so the surface
        // can be freed at once and the vector can end with the constructor.
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kCopyTexW, kCopyTexH, 32, kCopyTexW * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
        rgbaTexture = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(rgbaTexture, SDL_BLENDMODE_BLEND);
        SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), kCopyTexW, kCopyTexH, 32, kCopyTexW * 4,
                                                            SDL_PIXELFORMAT_ARGB8888);
        argbTexture = SDL_CreateTextureFromSurface(renderer, a);
        SDL_FreeSurface(a);
        SDL_SetTextureBlendMode(argbTexture, SDL_BLENDMODE_NONE);
        background.resize(static_cast<size_t>(kCopyW) * kCopyH);
        for (uint32_t& b : background) b = static_cast<uint32_t>(rng());
    }
    // The textures go before the renderer, which would free them itself, and the surface goes last
    // because the renderer draws into it.
    ~CopyPair() {
        SDL_DestroyTexture(rgbaTexture);
        SDL_DestroyTexture(argbTexture);
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    uint32_t* Pixels() const { return static_cast<uint32_t*>(surface->pixels); }
    void Reset() {
        SDL_RenderSetClipRect(renderer, nullptr);
        // SDL queues its drawing, so anything pending has to reach the surface before the
        // background is written, or an old copy could land on top of it.
        SDL_RenderFlush(renderer);
        // SDL's pitch is in bytes and may include padding, so it is divided by 4 to step in
        // pixels; background and ours are packed at kCopyW a row.
        for (int y = 0; y < kCopyH; ++y)
            for (int x = 0; x < kCopyW; ++x) Pixels()[y * (surface->pitch / 4) + x] = background[y * kCopyW + x];
        ours = background;
    }
    // Draws one copy both ways; false when the direct copy leaves it to SDL.
    bool Copy(const SDL_Rect& src, const SDL_FRect& dst, SDL_Color color, bool blend, const SDL_Rect* clip) {
        Reset();
        SDL_Texture* texture = blend ? rgbaTexture : argbTexture;
        SDL_RenderSetClipRect(renderer, clip);
        // Modulation stays on a texture from one case to the next, so it is set even when the
        // colour is white.
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        SDL_RenderCopyF(renderer, texture, &src, &dst);
        SDL_RenderFlush(renderer);
        window::soft::Target t;
        t.pixels = ours.data();
        t.pitch = t.width = kCopyW;
        t.height = kCopyH;
        t.clip = clip ? *clip : SDL_Rect{0, 0, kCopyW, kCopyH};
        return window::soft::BlitCopy(t, {texels.data(), kCopyTexW, kCopyTexH}, src, dst, color, blend);
    }
    int Differences(std::string& first) const {
        int n = 0;
        for (int y = 0; y < kCopyH; ++y)
            for (int x = 0; x < kCopyW; ++x) {
                const uint32_t sdl = Pixels()[y * (surface->pitch / 4) + x], mine = ours[y * kCopyW + x];
                // n++ is reached only for a differing pixel, so the text describes the first one
                // in row order while n counts them all.
                if (sdl != mine && n++ == 0) {
                    char buf[96];
                    std::snprintf(buf, sizeof buf, "(%d,%d) SDL %08x ours %08x", x, y, sdl, mine);
                    first = buf;
                }
            }
        return n;
    }
};

// src is in texels, dst and clip are in target pixels. clip counts only when clipped is set.
struct CopyCase {
    const char* name;
    SDL_Rect src;
    SDL_FRect dst;
    SDL_Color color;
    bool blend;
    bool clipped;
    SDL_Rect clip;
};

constexpr SDL_Color kCopyWhite{255, 255, 255, 255}, kCopyTint{200, 120, 40, 255}, kCopyFaded{255, 255, 255, 128},
    kCopyBoth{90, 250, 180, 77};

}  // namespace

TEST(SoftCopiesTest, CopiesArePixelForPixelSdlsSoftwareCopies) {
    CopyPair pair;
    const SDL_Rect clip{20, 15, 90, 70};
    // Scaled copies cut by the clip appear here only where the rectangle also runs past the
    // target: {-30, 40, 75, 61} spans x -30 to 45, and the clip starts at x 20. The same cut on a
    // rectangle inside the target belongs to the next test. The case wholly outside must still be
    // accepted, though there is nothing to draw.
    const CopyCase cases[] = {
        {"unscaled blend", {0, 0, 48, 40}, {10, 12, 48, 40}, kCopyWhite, true, false, {}},
        {"unscaled blend tinted", {3, 5, 30, 20}, {40, 30, 30, 20}, kCopyTint, true, false, {}},
        {"unscaled blend faded", {3, 5, 30, 20}, {40, 30, 30, 20}, kCopyFaded, true, false, {}},
        {"unscaled blend both", {0, 0, 48, 40}, {7, 9, 48, 40}, kCopyBoth, true, false, {}},
        {"scaled up blend", {2, 3, 17, 11}, {5, 6, 101, 67}, kCopyWhite, true, false, {}},
        {"scaled down blend", {0, 0, 48, 40}, {30, 20, 13, 7}, kCopyWhite, true, false, {}},
        {"scaled up blend modulated", {2, 3, 17, 11}, {5, 6, 101, 67}, kCopyBoth, true, false, {}},
        {"scaled one axis", {0, 0, 48, 40}, {10, 10, 48, 97}, kCopyTint, true, false, {}},
        {"fractional rectangle", {1, 1, 40, 30}, {10.7f, 20.2f, 63.9f, 41.5f}, kCopyWhite, true, false, {}},
        {"fractional unscaled", {1, 1, 40, 30}, {-3.7f, 20.9f, 40.6f, 30.99f}, kCopyFaded, true, false, {}},
        {"unscaled off the left and top", {0, 0, 48, 40}, {-20, -17, 48, 40}, kCopyWhite, true, false, {}},
        {"unscaled off the right and bottom", {0, 0, 48, 40}, {140, 100, 48, 40}, kCopyTint, true, false, {}},
        {"scaled off the edges", {4, 4, 20, 20}, {-30, 90, 75, 61}, kCopyWhite, true, false, {}},
        {"scaled off the edges modulated", {4, 4, 20, 20}, {120, -25, 75, 61}, kCopyBoth, true, false, {}},
        {"scaled off the edges and clipped", {4, 4, 20, 20}, {-30, 40, 75, 61}, kCopyFaded, true, true, clip},
        {"unscaled clipped", {0, 0, 48, 40}, {5, 5, 48, 40}, kCopyWhite, true, true, clip},
        {"unscaled clipped modulated", {0, 0, 48, 40}, {90, 60, 48, 40}, kCopyBoth, true, true, clip},
        {"scaled inside the clip", {0, 0, 20, 20}, {30, 20, 61, 47}, kCopyTint, true, true, clip},
        {"tiny", {5, 5, 1, 1}, {50, 50, 1, 1}, kCopyFaded, true, false, {}},
        {"one texel stretched", {5, 5, 1, 1}, {50, 50, 9, 13}, kCopyWhite, true, false, {}},
        {"huge", {0, 0, 48, 40}, {-4000, -3000, 9000, 7000}, kCopyWhite, true, false, {}},
        {"huge clipped", {0, 0, 48, 40}, {-4000, -3000, 9000, 7000}, kCopyBoth, true, true, clip},
        {"wholly outside", {0, 0, 48, 40}, {200, 10, 30, 30}, kCopyWhite, true, false, {}},
        {"empty", {0, 0, 48, 40}, {20, 10, 0.5f, 30}, kCopyWhite, true, false, {}},
        {"unblended unscaled tinted", {0, 0, 48, 40}, {10, 12, 48, 40}, kCopyTint, false, false, {}},
        {"unblended scaled", {2, 3, 17, 11}, {5, 6, 101, 67}, kCopyWhite, false, false, {}},
        {"unblended scaled tinted", {2, 3, 17, 11}, {5, 6, 101, 67}, kCopyTint, false, false, {}},
        {"unblended scaled off the edges", {4, 4, 20, 20}, {-30, 90, 75, 61}, kCopyTint, false, false, {}},
        {"unblended unscaled clipped", {0, 0, 48, 40}, {5, 5, 48, 40}, kCopyWhite, false, true, clip},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A refused copy would leave nothing worth comparing, so the test stops here, while a
        // pixel mismatch below lets the next cases run.
        ASSERT_TRUE(pair.Copy(c.src, c.dst, c.color, c.blend, c.clipped ? &c.clip : nullptr));
        std::string first;
        EXPECT_EQ(pair.Differences(first), 0) << first;
    }
}

TEST(SoftCopiesTest, LeavesToSdlWhatItCannotDrawTheSameAndDrawsNothingThen) {
    CopyPair pair;
    const SDL_Rect clip{20, 15, 90, 70};
    // The first rectangle ends at (71, 57), inside the target, but the clip starting at (20, 15)
    // cuts it. The second needs texels up to 50 where the picture ends at 48 across and 40 down.
    // 3e9 does not fit a 32-bit int.
    struct Left {
        const char* name;
        SDL_Rect src;
        SDL_FRect dst;
        const SDL_Rect* clip;
    } const left[] = {
        {"scaled and cut by a clip inside the target", {0, 0, 20, 20}, {10, 10, 61, 47}, &clip},
        {"a part beyond the picture", {30, 30, 20, 20}, {10, 10, 20, 20}, nullptr},
        {"a part before the picture", {-1, 0, 20, 20}, {10, 10, 20, 20}, nullptr},
        {"far away", {0, 0, 20, 20}, {3e9f, 10, 20, 20}, nullptr},
    };
    for (const Left& l : left) {
        SCOPED_TRACE(l.name);
        EXPECT_FALSE(pair.Copy(l.src, l.dst, kCopyWhite, true, l.clip));
        // Copy has just set ours to the background, so even one pixel written before refusing
        // fails this. A caller that then turned to SDL would blend that pixel twice.
        EXPECT_EQ(pair.ours, pair.background);
    }
}
