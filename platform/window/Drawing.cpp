/*
 * Draws one frame with SDL: the camera's world first, then the canvases' object trees on top.
 * World items are sorted by layer and order, and UI nodes are walked parent before child, with
 * masks kept on a clip stack. Both end in quads or polygons that go to SDL, or straight into the
 * window surface's pixels when the software conditions hold. Decoded pictures and rendered texts
 * are cached between frames and dropped at the end of a frame once unused. An opaque image that
 * fills the screen lets the frame skip what lies beneath it.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render2d/Camera.h"
#include "platform/render2d/SpriteRenderer.h"
#include "platform/window/PresenterImpl.h"
#include "platform/window/SoftCopies.h"
#include "platform/window/SoftTriangles.h"

namespace window {

namespace {

// Pixels a turned textured quad may span before it is drawn in pieces.
constexpr float kMaxTurnedQuadSpan = 256.0f;

SDL_Color ToSdl(engine::Color c) {
    // Clamped before scaling, so a colour outside 0 to 1 can't wrap around in the byte; 0.5 gives
    // 127.5 and rounds to 128.
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

// World space (y up) to renderer pixels (y down).
ui::Affine2 Flip(int height) {
    // Mirrors y about the screen's height: at a height of 720, a y of 700 becomes 20. Matrices
    // built with it have a negative d when upright, which DrawQuads and Covers test for.
    ui::Affine2 f;
    f.d = -1;
    f.ty = static_cast<float>(height);
    return f;
}

// Allows a thousandth of a pixel for float error: 12.0004 counts as whole and 12.4 doesn't.
bool Integral(float v) { return std::fabs(v - std::round(v)) < 1e-3f; }

// Screen bounds of a local rectangle.
SDL_FRect Bounds(const ui::Affine2& m, float x0, float y0, float x1, float y1) {
    // All four corners are mapped, since under a turn or a mirroring any of them may become the
    // extreme one.
    const ui::Vector2 p[4] = {m.Apply({x0, y0}), m.Apply({x0, y1}), m.Apply({x1, y1}), m.Apply({x1, y0})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const auto& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

SDL_Rect Pixels(const SDL_FRect& r) {
    // Rounds the two edges rather than position and size. An x of 10.4 with a width of 5.2 ends at
    // 15.6 and gives pixels 10 to 16, 6 wide, where rounding the width alone would give 5.
    const int x0 = static_cast<int>(std::floor(r.x + 0.5f)), y0 = static_cast<int>(std::floor(r.y + 0.5f));
    const int x1 = static_cast<int>(std::floor(r.x + r.w + 0.5f)), y1 = static_cast<int>(std::floor(r.y + r.h + 0.5f));
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// A copy's pixels, each edge cut to a whole pixel once, as a mesh's copied cells are: pieces meeting
// at one float edge meet at one pixel edge, and a piece's corner stays where the renderer put it.
SDL_Rect CopyPixels(float x0, float y0, float x1, float y1) {
    // The cast cuts towards zero. Pieces spanning 0 to 10.6 and 10.6 to 20.9 become 0 to 10 and 10
    // to 20, with neither a gap nor an overlap at the shared edge.
    const auto edge = [](float v) { return static_cast<int>(v); };
    const int px0 = edge(x0), py0 = edge(y0), px1 = edge(x1), py1 = edge(y1);
    return {px0, py0, std::max(0, px1 - px0), std::max(0, py1 - py0)};
}

// The point where a ray from the centre at `turn` (0 = up, clockwise, 1 = a whole turn) leaves the
// rectangle.
SDL_FPoint RadialEdge(float x0, float y0, float x1, float y1, float turn) {
    // The ray runs until it meets the nearer of the vertical and horizontal sides. At turn 0 it
    // points straight up and ends in the middle of the top edge; at 0.25 it ends in the middle of
    // the right edge. A direction component near zero gets a huge distance instead of a division
    // by it, so the other side decides.
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float angle = turn * 6.2831853f;
    const float dx = std::sin(angle), dy = std::cos(angle);
    const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    const float tx = std::fabs(dx) > 1e-6f ? hx / std::fabs(dx) : 1e30f;
    const float ty = std::fabs(dy) > 1e-6f ? hy / std::fabs(dy) : 1e30f;
    const float t = std::min(tx, ty);
    return {cx + dx * t, cy + dy * t};
}

// Fills a cell with copies of its picture part at `unit` canvas units per sprite pixel, from its
// bottom left; the last column and row are cut. Too many tiny tiles: one stretched copy.
void TileCell(const Quad& cell, float unit, std::vector<Quad>& out) {
    // A tile is the source part's size in canvas units. With a 32 pixel part at unit 1, a cell 80
    // wide gets columns at 0, 32 and 64, the last one 16 wide and showing 16 source pixels.
    const float tileW = (cell.sx1 - cell.sx0) * unit, tileH = (cell.sy1 - cell.sy0) * unit;
    const float w = cell.lx1 - cell.lx0, h = cell.ly1 - cell.ly0;
    if (w <= 0 || h <= 0) return;
    // Written as negated comparisons so that a tile size that is not a number also takes the
    // single stretched copy. The count limit bounds the work: a 100 by 100 cell of 1-unit tiles
    // would need 10000 quads.
    if (!(tileW > 0) || !(tileH > 0) || (w / tileW) * (h / tileH) > 4096) {
        out.push_back(cell);
        return;
    }
    // The small slack stops float error in the summed steps from adding a sliver of a row past the
    // cell's end; the column loop does the same.
    for (float y = cell.ly0; y < cell.ly1 - 1e-3f; y += tileH) {
        const float th = std::min(tileH, cell.ly1 - y);
        for (float x = cell.lx0; x < cell.lx1 - 1e-3f; x += tileW) {
            const float tw = std::min(tileW, cell.lx1 - x);
            // A cut tile keeps its left columns and its lowest source rows. Local y starts at the
            // bottom while texture rows run down, so the height is taken off from sy1 upwards.
            out.push_back({cell.sx0, cell.sy1 - th / unit, cell.sx0 + tw / unit, cell.sy1, x, y, x + tw, y + th});
        }
    }
}

}  // namespace

// Fonts are opened once per pixel size and kept. A failed opening is not remembered, so the next
// call tries again and callers must handle null.
TTF_Font* Presenter::Impl::Font(int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = fonts.find(pixelSize); it != fonts.end()) return it->second;
    // SDL reads straight from this memory without copying it, so fontData must stay in place and
    // unchanged while any font opened from it is in use. The 1 passed below makes the font close
    // the stream itself.
    SDL_RWops* rw = SDL_RWFromConstMem(fontData.data(), static_cast<int>(fontData.size()));
    TTF_Font* font = rw != nullptr ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    if (font != nullptr) fonts[pixelSize] = font;
    return font;
}

// Gives the texture of a sprite's picture, decoding it at first use. The cache is keyed by address
// but holds the picture weakly, so it doesn't keep it alive. The weak pointer must therefore lead
// back to the same picture before an entry is used, as a new picture may sit at a freed address.
// Null means there is nothing to show, and callers fill with the plain colour.
SDL_Texture* Presenter::Impl::TextureOf(const ui::Sprite& sprite) {
    const ui::SpritePicture* picture = sprite.picture.get();
    if (picture == nullptr || !picture->encoded) return nullptr;
    auto it = pictures.find(picture);
    if (it != pictures.end() && it->second.picture.lock().get() == picture) return it->second.texture;
    if (it != pictures.end()) {
        // Another picture at the address of one gone.
        if (it->second.texture) pictureOfTexture.erase(it->second.texture);
        // The reverse lookup was cleared first, since SDL may give a later texture the same
        // address and it would then find the wrong entry.
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        if (it->second.sameFormat) SDL_DestroyTexture(it->second.sameFormat);
        it->second.texture = it->second.sameFormat = nullptr;
    }
    // An entry is stored even when decoding fails. Later calls then find it with a null texture
    // and return at once, so the error is logged once and not on every frame.
    PictureEntry entry;
    entry.picture = sprite.picture;
    pictures::Picture decoded;
    std::string error;
    if (!pictures::DecodePng(*picture->encoded, decoded, error)) {
        engine::LogError("Presenter: the picture " + picture->name + " cannot be shown: " + error);
    } else if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(decoded.rgba.data(), decoded.width, decoded.height,
                                                                     32, decoded.width * 4, SDL_PIXELFORMAT_RGBA32)) {
        // The surface borrows the decoded pixels and the texture gets its own copy, so the surface
        // can be freed here and the decoded picture may go at the end of the call.
        entry.texture = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
        entry.width = decoded.width;
        entry.height = decoded.height;
        const size_t w = static_cast<size_t>(decoded.width), h = static_cast<size_t>(decoded.height);
        // Each row stores running counts of pixels that aren't fully opaque, with a leading 0.
        // Alphas 255, 0, 255 give 0, 0, 1, 1. Opaque can then test a span of a row with one
        // comparison. Counts are 16 bits wide, so a picture too wide for them gets no table and is
        // treated as not opaque.
        if (w < 65535) {
            entry.seeThrough.assign((w + 1) * h, 0);
            for (size_t y = 0; y < h; ++y)
                for (size_t x = 0; x < w; ++x)
                    entry.seeThrough[y * (w + 1) + x + 1] = static_cast<uint16_t>(
                        entry.seeThrough[y * (w + 1) + x] + (decoded.rgba[(y * w + x) * 4 + 3] != 255 ? 1 : 0));
        }
        // Only software drawing onto a surface needs these: a pixel array for the direct copies,
        // and a second unblended texture for opaque parts.
        if (surface != nullptr && entry.texture != nullptr) {
            entry.argb.resize(w * h);
            for (size_t i = 0; i < w * h; ++i) {
                const uint8_t* c = &decoded.rgba[i * 4];
                // Reorders the bytes r, g, b, a into one ARGB number: 0x11, 0x22, 0x33 with alpha
                // 0xFF becomes 0xFF112233.
                entry.argb[i] = (uint32_t{c[3]} << 24) | (uint32_t{c[0]} << 16) | (uint32_t{c[1]} << 8) | c[2];
            }
            if (SDL_Surface* a = SDL_CreateRGBSurfaceWithFormatFrom(entry.argb.data(), decoded.width, decoded.height,
                                                                     32, decoded.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
                entry.sameFormat = SDL_CreateTextureFromSurface(renderer, a);
                SDL_FreeSurface(a);
                if (entry.sameFormat) SDL_SetTextureBlendMode(entry.sameFormat, SDL_BLENDMODE_NONE);
            }
        }
        ++stats.picturesDecoded;
    }
    // pictureOfTexture points at the stored entry, so entries must not move in memory while they
    // are held, and each removal must erase the pointer along with the texture.
    PictureEntry& kept = pictures[picture] = std::move(entry);
    if (kept.texture) pictureOfTexture[kept.texture] = &kept;
    return kept.texture;
}

// True when no pixel in the part is see-through. Unknown textures, empty parts and parts reaching
// outside the picture answer false, which sends the caller down the blended path.
bool Presenter::Impl::Opaque(SDL_Texture* texture, const SDL_Rect& src) {
    const auto found = pictureOfTexture.find(texture);
    if (found == pictureOfTexture.end()) return false;
    const PictureEntry& entry = *found->second;
    if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > entry.width || src.y + src.h > entry.height)
        return false;
    if (entry.seeThrough.empty()) return false;
    const size_t stride = static_cast<size_t>(entry.width) + 1;
    for (int y = src.y; y < src.y + src.h; ++y) {
        const uint16_t* row = &entry.seeThrough[static_cast<size_t>(y) * stride];
        // Equal counts at both ends mean that nothing see-through lies between them. With counts
        // 0, 0, 1, 1 the first pixel alone passes (0 and 0), while all three fail (0 and 1).
        if (row[src.x + src.w] != row[src.x]) return false;
    }
    return true;
}

bool Presenter::Impl::DirectTarget(soft::Target& target) {
    // Pixels can be written directly only into a 32-bit ARGB surface that needs no locking, and
    // only while drawing isn't redirected into a texture.
    if (surface == nullptr || surface->format->format != SDL_PIXELFORMAT_ARGB8888 || SDL_MUSTLOCK(surface) ||
        SDL_GetRenderTarget(renderer) != nullptr)
        return false;
    // What SDL has queued lies below.
    SDL_RenderFlush(renderer);
    // The pitch is turned from bytes into pixels, as the rows are stepped through as 32-bit
    // numbers. The clip must be handed over because direct writes bypass SDL's own clipping.
    target.pixels = static_cast<uint32_t*>(surface->pixels);
    target.pitch = surface->pitch / 4;
    target.width = surface->w;
    target.height = surface->h;
    target.clip = clips.empty() ? SDL_Rect{0, 0, surface->w, surface->h} : clips.back();
    return true;
}

// Copies a part without SDL where that is possible. False means that nothing was drawn and the
// caller must draw the part through SDL.
bool Presenter::Impl::CopyPartDirectly(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool blend) {
    if (!directCopies || surface == nullptr) return false;
    // The tint is read back from the texture, where DrawQuads has put it, so the modulation must
    // be set before this is called.
    SDL_Color color{255, 255, 255, 255};
    SDL_GetTextureColorMod(texture, &color.r, &color.g, &color.b);
    SDL_GetTextureAlphaMod(texture, &color.a);
    // SDL already copies an unscaled opaque part in full colour row by row.
    if (!blend && (color.r & color.g & color.b) == 255 && static_cast<int>(dst.w) == src.w &&
        static_cast<int>(dst.h) == src.h)
        return false;
    const auto found = pictureOfTexture.find(texture);
    if (found == pictureOfTexture.end() || found->second->argb.empty()) return false;
    const PictureEntry& entry = *found->second;
    // SDL copies an opaque part from the second texture, whose alpha is never modulated.
    if (!blend && entry.sameFormat == nullptr) return false;
    // The opaque path replaces the pixels below, so it works at full alpha whatever the texture's
    // modulation says.
    if (!blend) color.a = 255;
    soft::Target target;
    if (!DirectTarget(target)) return false;
    if (!soft::BlitCopy(target, {entry.argb.data(), entry.width, entry.height}, src, dst, color, blend)) return false;
    ++stats.directCopies;
    return true;
}

// Picks the cheapest way to draw an upright part. At full alpha with only opaque texels, blending
// would change nothing, so the part is copied unblended; otherwise it is blended. Both try the
// direct copy before SDL. The tint comes from the texture's modulation, and the colour passed in
// serves only for the alpha test.
void Presenter::Impl::CopyPart(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, SDL_Color color) {
    if (color.a == 255 && Opaque(texture, src)) {
        if (CopyPartDirectly(texture, src, dst, false)) return;
        const auto found = pictureOfTexture.find(texture);
        if (SDL_Texture* same = found != pictureOfTexture.end() ? found->second->sameFormat : nullptr) {
            // The same pixels: opaque texels convert to the target's format unchanged.
            Uint8 r = 255, g = 255, b = 255;
            // The modulation was set on the main texture, so it has to be carried over or the
            // second texture would show an old tint.
            SDL_GetTextureColorMod(texture, &r, &g, &b);
            SDL_SetTextureColorMod(same, r, g, b);
            SDL_RenderCopyF(renderer, same, &src, &dst);
            return;
        }
        // Blending is switched back on right after, as the other draws of this texture rely on it.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_RenderCopyF(renderer, texture, &src, &dst);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    } else if (!CopyPartDirectly(texture, src, dst, true)) {
        SDL_RenderCopyF(renderer, texture, &src, &dst);
    }
}

// Narrows the clip to what the outer clips leave visible. The rectangle is pushed even when it
// comes out empty, so each call needs its PopClip whatever it returns; false says that nothing
// inside can show.
bool Presenter::Impl::PushClip(const SDL_Rect& rect) {
    SDL_Rect clip = rect;
    if (!clips.empty() && !SDL_IntersectRect(&clips.back(), &rect, &clip)) clip = {0, 0, 0, 0};
    clips.push_back(clip);
    ApplyClip();
    return clip.w > 0 && clip.h > 0;
}

void Presenter::Impl::PopClip() {
    clips.pop_back();
    ApplyClip();
}

void Presenter::Impl::ApplyClip() { SDL_RenderSetClipRect(renderer, clips.empty() ? nullptr : &clips.back()); }

void Presenter::Impl::DrawPolygon(SDL_Texture* texture, const std::vector<SDL_FPoint>& local,
                                  const std::vector<SDL_FPoint>& uv, const ui::Affine2& m, SDL_Color color) {
    // A fan around the first point.
    std::vector<SDL_Vertex> vertices;
    // Points are turned into screen pixels here, with the colour on each vertex, since
    // SDL_RenderGeometry ignores the texture's own modulation. An empty uv list is allowed for
    // plain fills.
    vertices.reserve(local.size());
    screenPoints.clear();
    for (size_t i = 0; i < local.size(); ++i) {
        const ui::Vector2 p = m.Apply({local[i].x, local[i].y});
        vertices.push_back({{p.x, p.y}, color, uv.empty() ? SDL_FPoint{0, 0} : uv[i]});
        screenPoints.push_back({p.x, p.y});
    }
    if (DrawPolygonDirectly(texture, screenPoints, uv, color)) return;
    std::vector<int> indices;
    // Points 0 to 3 give the triangles 0,1,2 and 0,2,3. The outline must be wholly visible from
    // its first point, or the triangles would overlap or spill outside.
    for (size_t i = 1; i + 1 < local.size(); ++i) indices.insert(indices.end(), {0, static_cast<int>(i), static_cast<int>(i + 1)});
    if (!indices.empty())
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()), indices.data(),
                           static_cast<int>(indices.size()));
}

bool Presenter::Impl::DrawPolygonDirectly(SDL_Texture* texture, const std::vector<SDL_FPoint>& screen,
                                          const std::vector<SDL_FPoint>& uv, SDL_Color color) {
    if (!directTriangles || surface == nullptr || texture == nullptr || screen.size() < 3 || uv.size() != screen.size())
        return false;
    if (screen.size() == 4 && soft::SdlMayCopyQuad(screen.data())) return false;
    // All points are checked before the first triangle is written. A false return so leaves the
    // surface's pixels untouched, and DrawPolygon can hand the whole shape to SDL without blending
    // parts of it twice.
    for (size_t i = 0; i < screen.size(); ++i)
        if (!soft::Drawable(screen[i], uv[i])) return false;
    const auto found = pictureOfTexture.find(texture);
    if (found == pictureOfTexture.end() || found->second->argb.empty()) return false;
    const PictureEntry& entry = *found->second;
    soft::Target target;
    if (!DirectTarget(target)) return false;
    const soft::Texels texels{entry.argb.data(), entry.width, entry.height};
    for (size_t i = 1; i + 1 < screen.size(); ++i) {
        const SDL_FPoint xy[3] = {screen[0], screen[i], screen[i + 1]};
        const SDL_FPoint st[3] = {uv[0], uv[i], uv[i + 1]};
        soft::BlitTriangle(target, texels, xy, st, color);
        ++stats.directTriangles;
    }
    return true;
}

// Draws quads that share a texture and a colour. Upright ones with whole source pixels, or without
// a texture, become rectangle copies or fills; the others become triangles. A null texture gives
// plain colour.
void Presenter::Impl::DrawQuads(SDL_Texture* texture, const std::vector<Quad>& quads, const ui::Affine2& m,
                                SDL_Color color) {
    // Upright means no turn or skew, x running right and y flipped by the screen matrix. Mirrored
    // matrices fail this and take the triangle path.
    const bool upright = m.b == 0 && m.c == 0 && m.a > 0 && m.d < 0;
    int tw = 1, th = 1;
    if (texture) {
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
    } else {
        SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    }
    // What lies wholly off the screen (a tiled sprite's grid, mostly) is skipped before SDL clips it.
    const SDL_Rect view = clips.empty() ? SDL_Rect{0, 0, width, height} : clips.back();
    for (const Quad& q : quads) {
        // Only the local rectangle is tested. Source coordinates may run backwards, as DrawSprite
        // passes them for mirrored sprites, and empty border cells of sliced images end here.
        if (q.lx1 <= q.lx0 || q.ly1 <= q.ly0) continue;
        const SDL_FRect b = Bounds(m, q.lx0, q.ly0, q.lx1, q.ly1);
        if (b.x > static_cast<float>(view.x + view.w) + 1 || b.y > static_cast<float>(view.y + view.h) + 1 ||
            b.x + b.w < static_cast<float>(view.x) - 1 || b.y + b.h < static_cast<float>(view.y) - 1)
            continue;
        // SDL's rectangle copy takes whole source pixels. Half of a 25 pixel wide sprite ends at
        // 12.5, so that quad goes through triangles, which accept fractions.
        const bool exact = Integral(q.sx0) && Integral(q.sy0) && Integral(q.sx1) && Integral(q.sy1);
        if (upright && (!texture || exact)) {
            // Each edge cut on its own: a float rectangle's position and size are cut to whole
            // pixels apart, so neighbours sharing an edge would leave a pixel between them.
            const ui::Vector2 tl = m.Apply({q.lx0, q.ly1}), br = m.Apply({q.lx1, q.ly0});
            const SDL_Rect edges = CopyPixels(tl.x, tl.y, br.x, br.y);
            if (edges.w <= 0 || edges.h <= 0) continue;
            const SDL_FRect dst{static_cast<float>(edges.x), static_cast<float>(edges.y), static_cast<float>(edges.w),
                                static_cast<float>(edges.h)};
            if (texture) {
                // The coordinates are whole but for float error, so they are rounded; a plain cast
                // would turn 11.9996 into 11.
                const SDL_Rect src{static_cast<int>(std::lround(q.sx0)), static_cast<int>(std::lround(q.sy0)),
                                   static_cast<int>(std::lround(q.sx1 - q.sx0)), static_cast<int>(std::lround(q.sy1 - q.sy0))};
                CopyPart(texture, src, dst, color);
            } else {
                SDL_RenderFillRectF(renderer, &dst);
            }
            continue;
        }
        // Triangles take texture coordinates as shares of the texture's size. Without a texture
        // the divisor is 1 and the results go unused.
        const float u0 = q.sx0 / static_cast<float>(tw), u1 = q.sx1 / static_cast<float>(tw);
        const float v0 = q.sy0 / static_cast<float>(th), v1 = q.sy1 / static_cast<float>(th);
        // SDL's software triangles go wrong (and read outside the texture) once a turned triangle
        // spans several hundred pixels: a big quad is drawn as a grid of smaller ones.
        const ui::Vector2 c0 = m.Apply({q.lx0, q.ly0}), c1 = m.Apply({q.lx1, q.ly1}), c2 = m.Apply({q.lx0, q.ly1});
        // The longer of the top and left edges on screen decides the split. A span of 600 pixels
        // gives 600/256, rounded up to 3, so 3 by 3 pieces; the limit of 16 a side caps this at
        // 256 pieces.
        const float span = std::max(std::hypot(c1.x - c2.x, c1.y - c2.y), std::hypot(c2.x - c0.x, c2.y - c0.y));
        const int n = std::clamp(static_cast<int>(std::ceil(span / kMaxTurnedQuadSpan)), 1, 16);
        for (int iy = 0; iy < n; ++iy)
            for (int ix = 0; ix < n; ++ix) {
                // Neighbouring pieces compute their shared edge from the same fraction, such as
                // 1/3 for the end of piece 0 and the start of piece 1, so they meet without a gap.
                const float fx0 = static_cast<float>(ix) / n, fx1 = static_cast<float>(ix + 1) / n;
                const float fy0 = static_cast<float>(iy) / n, fy1 = static_cast<float>(iy + 1) / n;
                const float x0 = q.lx0 + (q.lx1 - q.lx0) * fx0, x1 = q.lx0 + (q.lx1 - q.lx0) * fx1;
                const float y0 = q.ly0 + (q.ly1 - q.ly0) * fy0, y1 = q.ly0 + (q.ly1 - q.ly0) * fy1;
                const float a0 = u0 + (u1 - u0) * fx0, a1 = u0 + (u1 - u0) * fx1;
                // Local y grows upwards, the texture's v downwards.
                const float b0 = v1 + (v0 - v1) * fy0, b1 = v1 + (v0 - v1) * fy1;
                DrawPolygon(texture, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}},
                            texture ? std::vector<SDL_FPoint>{{a0, b0}, {a0, b1}, {a1, b1}, {a1, b0}}
                                    : std::vector<SDL_FPoint>{},
                            m, color);
            }
    }
}

// Draws an image by its type. Sliced and tiled ones are cut into a 3 by 3 grid, filled ones show a
// share of the picture, and the rest become a single quad at the end. Alpha of zero or less
// returns before the image is counted.
void Presenter::Impl::DrawImage(const ui::Image& image, const ui::RectTransform& rect) {
    const engine::Color display = image.DisplayColor();
    if (display.a <= 0.0f) return;
    ++stats.images;
    const SDL_Color color = ToSdl(display);
    const ui::Affine2 m = Flip(height) * rect.LocalToWorld();
    const engine::Rect r = rect.GetRect();
    float x0 = r.XMin(), y0 = r.YMin(), x1 = r.XMax(), y1 = r.YMax();
    const ui::Sprite* sprite = image.sprite.get();
    SDL_Texture* texture = sprite ? TextureOf(*sprite) : nullptr;
    // Without a picture the sprite's rectangle is still a rectangle: the colour fills it.
    const float sx = sprite ? sprite->rect.x : 0, sy = sprite ? sprite->rect.y : 0;
    const float sw = sprite ? sprite->rect.width : 0, sh = sprite ? sprite->rect.height : 0;
    // With a picture but no sprite area there are no pixels to take; without a picture the fill
    // goes on.
    if (texture && (sw <= 0 || sh <= 0)) return;

    // Tiling needs a sprite of some size. A tiled sprite with borders also counts as sliced, so
    // that its borders keep their place and only the middle repeats. A sliced one without borders
    // falls through to the plain quad.
    const bool tiled = image.type == ui::Image::Type::Tiled && sprite && sw > 0 && sh > 0;
    const bool sliced = (image.type == ui::Image::Type::Sliced || tiled) && sprite && !sprite->border.IsZero();
    if (image.preserveAspect && sprite && sw > 0 && sh > 0 && !sliced && !tiled) {
        const float w = x1 - x0, h = y1 - y0, aspect = sw / sh;
        const ui::Vector2 pivot = rect.Pivot();
        // Compares the rectangle's shape with the sprite's. A square sprite in a 200 by 100
        // rectangle has 2 > 1, so it is drawn 100 wide; the spare 100 is shared by the pivot, and
        // 0.5 puts 50 on each side.
        if (w / std::max(h, 1e-6f) > aspect) {
            const float fw = h * aspect;
            x0 += (w - fw) * pivot.x;
            x1 = x0 + fw;
        } else {
            const float fh = w / aspect;
            y0 += (h - fh) * pivot.y;
            y1 = y0 + fh;
        }
    }

    if (sliced || tiled) {
        // Edges keep their size (sprite pixels are canvas units at 100 pixels per unit); the
        // middle stretches, or repeats at the sprite's size when tiled (from the bottom left, the
        // last tiles cut). Edges wider than the rectangle shrink together.
        const float unit = 100.0f / std::max(sprite->pixelsPerUnit, 1e-3f);
        // A tiled sprite without borders gets zero ones, so the middle cell of the grid is the
        // whole rectangle.
        const ui::SpriteBorder border = sliced ? sprite->border : ui::SpriteBorder{};
        float l = border.left * unit, rr = border.right * unit;
        float b = border.bottom * unit, t = border.top * unit;
        const float w = x1 - x0, h = y1 - y0;
        // Borders of 30 and 30 in a width of 40 are scaled by 40/60 to 20 each. Without this the
        // grid lines would cross and the middle cell would have a negative width.
        if (l + rr > w && l + rr > 0) {
            const float k = w / (l + rr);
            l *= k;
            rr *= k;
        }
        if (b + t > h && b + t > 0) {
            const float k = h / (b + t);
            b *= k;
            t *= k;
        }
        const float lx[4] = {x0, x0 + l, x1 - rr, x1};
        const float ly[4] = {y0, y0 + b, y1 - t, y1};
        const float tx[4] = {sx, sx + border.left, sx + sw - border.right, sx + sw};
        // Texture rows run down: the local bottom row is the picture's lowest.
        const float ty[4] = {sy + sh, sy + sh - border.bottom, sy + border.top, sy};
        std::vector<Quad> quads;
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // Local rows count from the bottom and ty falls as the row grows, so ty[row + 1]
                // is the smaller source y and the cell keeps its top and bottom the right way up.
                const Quad cell{tx[col], ty[row + 1], tx[col + 1], ty[row], lx[col], ly[row], lx[col + 1], ly[row + 1]};
                if (tiled && row == 1 && col == 1) TileCell(cell, unit, quads);
                else quads.push_back(cell);
            }
        DrawQuads(texture, quads, m, color);
        return;
    }

    if (image.type == ui::Image::Type::Filled) {
        const float f = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (f <= 0.0f) return;
        switch (image.fillMethod) {
            case ui::Image::FillMethod::Horizontal:
                // Source and rectangle are cut by the same share, so the picture is revealed from
                // the left instead of squeezed.
                DrawQuads(texture, {{sx, sy, sx + sw * f, sy + sh, x0, y0, x0 + (x1 - x0) * f, y1}}, m, color);
                return;
            case ui::Image::FillMethod::Vertical:
                // Fills from the bottom. With 40 source rows and a fill of 0.25 the source starts
                // at row 30, and its last 10 rows land in the lowest quarter of the rectangle.
                DrawQuads(texture, {{sx, sy + sh * (1 - f), sx + sw, sy + sh, x0, y0, x1, y0 + (y1 - y0) * f}}, m, color);
                return;
            case ui::Image::FillMethod::Radial360: {
                // A full circle is the whole image, so it leaves the switch and is drawn as the
                // plain quad below.
                if (f >= 1.0f) break;
                // The centre goes in first, because DrawPolygon fans its triangles around the
                // first point.
                std::vector<SDL_FPoint> local{{(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}};
                // The edge points at the start, at each corner passed, and at the end.
                const float corners[4] = {0.125f, 0.375f, 0.625f, 0.875f};
                local.push_back(RadialEdge(x0, y0, x1, y1, 0));
                for (float c : corners)
                    if (c < f) local.push_back(RadialEdge(x0, y0, x1, y1, c));
                local.push_back(RadialEdge(x0, y0, x1, y1, f));
                std::vector<SDL_FPoint> uv;
                int tw = 1, th = 1;
                if (texture) {
                    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
                    SDL_SetTextureColorMod(texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(texture, 255);
                    for (const auto& p : local) {
                        // Each point's place in the rectangle, from 0 to 1, picks the same place
                        // in the sprite's part of the texture. v is turned over because texture
                        // rows run down.
                        const float u = (p.x - x0) / std::max(x1 - x0, 1e-6f), v = (p.y - y0) / std::max(y1 - y0, 1e-6f);
                        uv.push_back({(sx + u * sw) / static_cast<float>(tw), (sy + (1 - v) * sh) / static_cast<float>(th)});
                    }
                }
                DrawPolygon(texture, local, uv, m, color);
                return;
            }
        }
    }
    DrawQuads(texture, {{sx, sy, sx + sw, sy + sh, x0, y0, x1, y1}}, m, color);
}

const Presenter::Impl::TextEntry* Presenter::Impl::CachedText(const engine::Component& owner, const std::string& text,
                                                             int pixelSize, int wrapWidth, int column) {
    // Texts are cached by component address. Rendering happens again when the text, size, wrap
    // width or alignment changes, when another component now lives at the address, or when there
    // is no texture yet. Colour and position are left out, so moving or fading a text costs no new
    // rendering.
    TextEntry& entry = texts[&owner];
    if (entry.owner.Get() != &owner || entry.text != text || entry.pixelSize != pixelSize ||
        entry.wrapWidth != wrapWidth || entry.column != column || entry.texture == nullptr) {
        if (entry.texture) SDL_DestroyTexture(entry.texture);
        entry = TextEntry{};
        entry.owner = engine::Ref<engine::Component>(const_cast<engine::Component*>(&owner));
        entry.text = text;
        entry.pixelSize = pixelSize;
        entry.wrapWidth = wrapWidth;
        entry.column = column;
        if (TTF_Font* font = Font(pixelSize)) {
            // The font is shared by all texts of this size, so its alignment has to be set before
            // each rendering.
            TTF_SetFontWrappedAlign(font, column == 0   ? TTF_WRAPPED_ALIGN_LEFT
                                          : column == 1 ? TTF_WRAPPED_ALIGN_CENTER
                                                        : TTF_WRAPPED_ALIGN_RIGHT);
            // Drawn white once; the colour is applied when it is copied.
            if (SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), {255, 255, 255, 255},
                                                                static_cast<Uint32>(wrapWidth))) {
                entry.texture = SDL_CreateTextureFromSurface(renderer, s);
                entry.w = s->w;
                entry.h = s->h;
                SDL_FreeSurface(s);
                if (entry.texture) SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
            }
        }
        ++stats.textsRendered;
    }
    // Marks the entry as used in this frame; ForgetUnused drops texts that lack the mark.
    entry.usedFrame = frame;
    return entry.texture != nullptr ? &entry : nullptr;
}

// Renders the text at its size on screen and places it in its rectangle's screen bounds. The
// matrix supplies those bounds and the scale; the glyphs themselves are drawn upright.
void Presenter::Impl::DrawText(const ui::Text& text, const ui::RectTransform& rect) {
    const engine::Color display = text.DisplayColor();
    if (display.a <= 0.0f || text.text.empty()) return;
    ++stats.texts;
    const ui::Affine2 m = Flip(height) * rect.LocalToWorld();
    const engine::Rect r = rect.GetRect();
    const SDL_FRect box = Bounds(m, r.XMin(), r.YMin(), r.XMax(), r.YMax());
    if (box.w < 1 || box.h < 1) return;
    // The square root of the area scale, which a turn leaves unchanged. Scaling by 2 both ways
    // gives a determinant of -4 after the flip and so a scale of 2, and font size 14 is rendered
    // at 28 pixels.
    const float scale = std::sqrt(std::fabs(m.a * m.d - m.b * m.c));
    const int pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(text.fontSize) * scale)));
    const int wrapWidth = std::max(1, static_cast<int>(box.w));

    // Alignment values run by rows of three from the top left: 5 gives column 2 and row 1, the
    // right edge at middle height.
    const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    const TextEntry* cached = CachedText(text, text.text, pixelSize, wrapWidth, column);
    if (cached == nullptr) return;
    const TextEntry& entry = *cached;
    const float x = column == 0 ? box.x : column == 1 ? box.x + (box.w - entry.w) * 0.5f : box.x + box.w - entry.w;
    const float y = row == 0 ? box.y : row == 1 ? box.y + (box.h - entry.h) * 0.5f : box.y + box.h - entry.h;
    // Whole pixel positions and the texture's own size keep the copy unscaled, so the glyphs stay
    // sharp.
    const SDL_FRect dst{std::round(x), std::round(y), static_cast<float>(entry.w), static_cast<float>(entry.h)};
    const SDL_Color color = ToSdl(display);
    SDL_SetTextureColorMod(entry.texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(entry.texture, color.a);
    // A text never draws outside its rectangle.
    if (PushClip(Pixels(box))) SDL_RenderCopyF(renderer, entry.texture, nullptr, &dst);
    // Popped even when PushClip found nothing visible, since it pushes in that case too.
    PopClip();
}

// True when the image surely paints every pixel of the screen opaquely. It must be conservative: a
// wrong true would leave stale pixels showing, while a wrong false only costs drawing time. For
// this reason sliced, tiled, filled, aspect-fitted and turned images are ruled out.
bool Presenter::Impl::Covers(const ui::Image& image, const ui::RectTransform& rect) {
    if (image.type != ui::Image::Type::Simple || ToSdl(image.DisplayColor()).a != 255) return false;
    const ui::Sprite* sprite = image.sprite.get();
    if (sprite != nullptr && image.preserveAspect) return false;
    const ui::Affine2 m = Flip(height) * rect.LocalToWorld();
    if (m.b != 0 || m.c != 0 || !(m.a > 0) || !(m.d < 0)) return false;
    const engine::Rect r = rect.GetRect();
    const SDL_FRect b = Bounds(m, r.XMin(), r.YMin(), r.XMax(), r.YMax());
    // The negated comparisons also turn down bounds that are not numbers.
    if (!(b.x <= 0) || !(b.y <= 0) || !(b.x + b.w >= static_cast<float>(width)) || !(b.y + b.h >= static_cast<float>(height)))
        return false;
    SDL_Texture* texture = sprite != nullptr ? TextureOf(*sprite) : nullptr;
    if (texture == nullptr) return true;  // a plain fill at full alpha
    // Copied unblended: a whole-texel part every pixel of which is opaque.
    const engine::Rect& s = sprite->rect;
    // Fractional source edges would send the image through triangles in DrawQuads instead of the
    // unblended copy relied on here.
    if (!Integral(s.x) || !Integral(s.y) || !Integral(s.width) || !Integral(s.height)) return false;
    const SDL_Rect src{static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)),
                       static_cast<int>(std::lround(s.width)), static_cast<int>(std::lround(s.height))};
    return Opaque(texture, src);
}

// Walks the tree in the order DrawNode draws it and overwrites the result at each match, so the
// last cover found is the topmost one and the most can be skipped.
void Presenter::Impl::FindCoverIn(engine::GameObject* object, const ui::Graphic*& found) {
    if (!object->ActiveInHierarchy()) return;
    // What a mask holds is clipped: it may leave pixels uncovered.
    if (auto* mask = object->GetComponent<ui::RectMask2D>(); mask && mask->Enabled()) return;
    if (auto* rect = object->GetComponent<ui::RectTransform>()) {
        for (auto* graphic : object->GetComponents<ui::Graphic>()) {
            if (!graphic->Enabled()) continue;
            if (auto* image = dynamic_cast<ui::Image*>(graphic); image && Covers(*image, *rect)) found = image;
        }
    }
    for (auto* child : object->Children()) FindCoverIn(child, found);
}

// The canvases must be visited in the same order as in DrawFrame, or pictures above the cover
// would be skipped.
const ui::Graphic* Presenter::Impl::FindCover() {
    const ui::Graphic* found = nullptr;
    for (ui::Canvas* canvas : ui::Canvas::ActiveCanvases()) FindCoverIn(canvas->GetGameObject(), found);
    return found;
}

// Draws an object's graphics, then its skeleton pictures, then its children on top. Inactive
// objects are left out with everything below them. A mask on the object clips its own graphics as
// well as its children.
void Presenter::Impl::DrawNode(engine::GameObject* object) {
    if (!object->ActiveInHierarchy()) return;
    auto* rect = object->GetComponent<ui::RectTransform>();
    bool clipped = false;
    if (auto* mask = object->GetComponent<ui::RectMask2D>(); mask && mask->Enabled() && rect) {
        const engine::Rect r = rect->GetRect();
        clipped = true;
        if (!PushClip(Pixels(Bounds(Flip(height) * rect->LocalToWorld(), r.XMin(), r.YMin(), r.XMax(), r.YMax())))) {
            // The empty clip was pushed all the same, so it is taken off before leaving.
            PopClip();
            return;  // nothing below can show
        }
    }
    if (rect) {
        for (auto* graphic : object->GetComponents<ui::Graphic>()) {
            if (!graphic->Enabled()) continue;
            // While a cover is pending, graphics are skipped until the walk reaches it. Clearing
            // the pointer there lets the cover itself and all that follows be drawn.
            if (cover != nullptr) {
                if (graphic != cover) continue;
                cover = nullptr;
            }
            if (auto* image = dynamic_cast<ui::Image*>(graphic)) DrawImage(*image, *rect);
            else if (auto* text = dynamic_cast<ui::Text*>(graphic)) DrawText(*text, *rect);
        }
        // Skeleton pictures of objects passed before the cover was reached are hidden beneath it.
        if (cover == nullptr)
            for (auto* skeleton : object->GetComponents<ui::SkeletonPicture>())
                if (skeleton->Enabled()) DrawSkeletonPicture(*skeleton, *rect);
    }
    for (auto* child : object->Children()) DrawNode(child);
    // Popped after the children, as they are clipped by this mask too.
    if (clipped) PopClip();
}

void Presenter::Impl::DrawWorldItem(const WorldItem& item, const ui::Affine2& cameraToPixels) {
    // The stored pointer carries no type of its own and the casts are unchecked, so a kind must
    // match the object DrawWorld stored with it.
    switch (item.kind) {
        case WorldItem::Kind::Sprite: DrawSprite(*static_cast<const render2d::SpriteRenderer*>(item.what), cameraToPixels); break;
        case WorldItem::Kind::Skeleton:
            DrawWorldSkeleton(*static_cast<const render2d::SkeletonAnimation*>(item.what), cameraToPixels);
            break;
        case WorldItem::Kind::Mesh: DrawMesh(*static_cast<const render2d::MeshRenderer*>(item.what), cameraToPixels); break;
        case WorldItem::Kind::Text: DrawTextMesh(*static_cast<const render2d::TextMesh*>(item.what), cameraToPixels); break;
        case WorldItem::Kind::Particles:
            DrawParticles(*static_cast<const render2d::ParticleSystem*>(item.what), cameraToPixels);
            break;
    }
}

void Presenter::Impl::DrawWorld() {
    render2d::Camera* camera = render2d::Camera::Main();
    const SDL_Color back = ToSdl(camera ? camera->backgroundColor : engine::Color{0, 0, 0, 1});
    const engine::Vector2 view = camera ? camera->ViewSize() : engine::Vector2{};
    // Without a camera, or with a view of no size, the scale below would have no meaning. The
    // screen is just cleared, and the kept key is emptied as it no longer describes what is shown.
    if (camera == nullptr || !(view.x > 0) || !(view.y > 0)) {
        SDL_SetRenderDrawColor(renderer, back.r, back.g, back.b, 255);
        SDL_RenderClear(renderer);
        lastWorldKey.Clear();
        return;
    }
    const engine::Vector3 centre = camera->GetGameObject()->Position();
    ui::Affine2 toScreen;
    // Puts the camera's centre at the middle of the screen. With a width of 1280 and a view 16
    // units wide, a unit is 80 pixels; a camera at x 2 gives an offset of 640 - 160 = 480, and
    // world x 2 lands on 640.
    toScreen.a = static_cast<float>(width) / view.x;
    toScreen.d = static_cast<float>(height) / view.y;
    toScreen.tx = static_cast<float>(width) * 0.5f - centre.x * toScreen.a;
    toScreen.ty = static_cast<float>(height) * 0.5f - centre.y * toScreen.d;
    const ui::Affine2 cameraToPixels = Flip(height) * toScreen;
    // Everything of the world interleaved by layer and order; on a tie sprites go first, then
    // skeletons, meshes, texts and particles, each in its own order.
    worldItems.clear();
    for (render2d::SpriteRenderer* r : render2d::SpriteRenderer::InDrawOrder())
        worldItems.push_back({r->sortingLayer, r->sortingOrder, WorldItem::Kind::Sprite, r});
    // Skeletons take their place like sprites: the same keys, after the sprites on a tie.
    for (render2d::SkeletonAnimation* k : render2d::SkeletonAnimation::WithPictures())
        worldItems.push_back({k->sortingLayer, k->sortingOrder, WorldItem::Kind::Skeleton, k});
    for (render2d::MeshRenderer* r : render2d::MeshRenderer::InDrawOrder())
        worldItems.push_back({r->sortingLayer, r->sortingOrder, WorldItem::Kind::Mesh, r});
    // Text meshes sort as layer 0, so their order counts only against other items of that layer.
    for (render2d::TextMesh* t : render2d::EnabledRegistry<render2d::TextMesh>::Enabled())
        worldItems.push_back({0, t->sortingOrder, WorldItem::Kind::Text, t});
    for (render2d::ParticleSystem* p : render2d::EnabledRegistry<render2d::ParticleSystem>::Enabled())
        worldItems.push_back({p->sortingLayer, p->sortingOrder, WorldItem::Kind::Particles, p});
    // The sort must be stable: on equal layer and order, the sequence in which the items were
    // pushed above decides what lies on top.
    std::stable_sort(worldItems.begin(), worldItems.end(), [](const WorldItem& x, const WorldItem& y) {
        return x.layer != y.layer ? x.layer < y.layer : x.order < y.order;
    });

    size_t shown = 0;  // entries of the kept texture copied, the clear among them
    if (stillLayersOn) {
        // The screen's own entry (the clear), then the items from the bottom until one that moves
        // by itself.
        std::swap(worldKey, lastWorldKey);
        // After the swap lastWorldKey holds the previous frame's description, and this one is
        // rebuilt from empty.
        worldKey.Clear();
        for (float v : {centre.x, centre.y, view.x, view.y}) {
            uint32_t bits = 0;
            // The floats' bits are stored, so the description holds the exact values with no
            // rounding.
            std::memcpy(&bits, &v, sizeof bits);
            worldKey.words.push_back(bits);
        }
        worldKey.words.push_back((uint64_t{back.r} << 24) | (uint64_t{back.g} << 16) | (uint64_t{back.b} << 8));
        worldKey.words.push_back((static_cast<uint64_t>(width) << 32) | static_cast<uint32_t>(height));
        // Each end marks where an entry's words stop. The first entry is the clear, made of
        // camera, colour and screen size, so a change in any of these alters it.
        worldKey.ends.push_back(worldKey.words.size());
        for (const WorldItem& item : worldItems) {
            if (!DescribeWorldItem(item, worldKey.words)) {
                // An item that can't be described may already have added words; cutting back to
                // the last end removes them. The items above it are left out as well, since they
                // must be drawn over it.
                worldKey.words.resize(worldKey.ends.back());
                break;
            }
            worldKey.ends.push_back(worldKey.words.size());
        }
        // The count includes the clear. With 4 entries shown, the clear and items 0 to 2 are done
        // and drawing goes on at item 3; with 0 the screen is cleared and all items are drawn
        // below.
        shown = ShowStillLayers(cameraToPixels, back);
    }
    if (shown == 0) {
        SDL_SetRenderDrawColor(renderer, back.r, back.g, back.b, 255);
        SDL_RenderClear(renderer);
    }
    // Item i is entry i + 1.
    for (size_t i = shown == 0 ? 0 : shown - 1; i < worldItems.size(); ++i) DrawWorldItem(worldItems[i], cameraToPixels);
}

void Presenter::Impl::DrawSprite(const render2d::SpriteRenderer& r, const ui::Affine2& cameraToPixels) {
    const ui::Sprite* sprite = r.sprite.get();
    if (sprite == nullptr || r.color.a <= 0) return;
    ++stats.images;
    const engine::GameObject* go = r.GetGameObject();
    const engine::Vector3 p = go->Position(), s = go->LossyScale();
    // Sprite units go through the object's scale, turn and position into the world, and then
    // through the camera into pixels.
    const ui::Affine2 m = cameraToPixels * ui::Affine2::Compose({p.x, p.y}, go->RotationZ(), {s.x, s.y});
    if (r.drawMode == render2d::SpriteRenderer::DrawMode::Tiled) {
        DrawTiledSprite(r, m);
        return;
    }
    // A sprite 200 pixels wide at 100 pixels per unit is 2 units wide; with a pivot of 0.5 it runs
    // from -1 to 1 around the object's position. The lower limit avoids dividing by zero.
    const float ppu = std::max(sprite->pixelsPerUnit, 1e-3f);
    const float w = sprite->rect.width / ppu, h = sprite->rect.height / ppu;
    const float x0 = -sprite->pivot.x * w, y0 = -sprite->pivot.y * h;
    float sx0 = sprite->rect.x, sx1 = sprite->rect.x + sprite->rect.width;
    float sy0 = sprite->rect.y, sy1 = sprite->rect.y + sprite->rect.height;
    // Mirroring swaps the source edges and leaves the rectangle alone, so the sprite flips within
    // its own outline and not around its pivot.
    if (r.flipX) std::swap(sx0, sx1);
    if (r.flipY) std::swap(sy0, sy1);
    SDL_Texture* texture = TextureOf(*sprite);
    Quad q{sx0, sy0, sx1, sy1, x0, y0, x0 + w, y0 + h};
    if (r.flipX || r.flipY) {
        // Mirrored: always through triangles, which take reversed texture coordinates.
        ui::Affine2 tilt = m;
        // The tiny skew is far below a pixel, but it makes b nonzero, so DrawQuads no longer sees
        // an upright matrix. Its rectangle copy would compute a negative source width from the
        // swapped edges.
        tilt.b += 1e-7f;
        DrawQuads(texture, {q}, tilt, ToSdl(r.color));
    } else {
        DrawQuads(texture, {q}, m, ToSdl(r.color));
    }
}

// Frees cached textures that have lost their use: texts not drawn in this frame or whose component
// is gone, and pictures that no one else holds. It has to run after drawing, when the marks of
// this frame are complete.
void Presenter::Impl::ForgetUnused() {
    for (auto it = texts.begin(); it != texts.end();) {
        // Texts hidden under a cover stay: they show again as it goes.
        if ((it->second.usedFrame != frame && !covered) || !it->second.owner) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = texts.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = pictures.begin(); it != pictures.end();) {
        // Pictures are kept by lifetime and not by use, so a sprite that is hidden for a while
        // isn't decoded again.
        if (it->second.picture.expired()) {
            if (it->second.texture) pictureOfTexture.erase(it->second.texture);
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            if (it->second.sameFormat) SDL_DestroyTexture(it->second.sameFormat);
            it = pictures.erase(it);
        } else {
            ++it;
        }
    }
}

void Presenter::Impl::DrawFrame() {
    // Counted up before any drawing, because CachedText stamps entries with this number and
    // ForgetUnused compares against it.
    ++frame;
    stats = FrameStats{};
    // Each frame starts with an empty clip stack, and SDL's clip is reset to match it.
    clips.clear();
    ApplyClip();
    // Under a picture that paints the whole screen nothing shows: neither the world nor the
    // canvases' pictures before it are drawn.
    cover = FindCover();
    // Remembered apart from the pointer, which DrawNode clears on reaching the cover; ForgetUnused
    // still needs to know afterwards.
    covered = cover != nullptr;
    if (cover == nullptr) DrawWorld();
    // The canvases come after the world, so the UI lies on top of it.
    for (ui::Canvas* canvas : ui::Canvas::ActiveCanvases()) DrawNode(canvas->GetGameObject());
    cover = nullptr;
    ForgetUnused();
}

}  // namespace window
