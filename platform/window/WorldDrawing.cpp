#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/window/PresenterImpl.h"

namespace window {

using Corner = MeshCorner;

namespace {

constexpr int kMaxTiles = 4096;      // per renderer and frame: a size gone wild draws a part
constexpr int kMaxCells = 4096;      // texture repeats per mesh triangle, for the same reason
constexpr float kPointsPerUnit = 10.0f;  // a world text's font size over its line height in units
constexpr float kOwnFontSize = 10.0f;    // a world text without a size: one unit high

SDL_Color Tint(engine::Color c) {
    auto byte = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

Corner Mix(const Corner& a, const Corner& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.u + (b.u - a.u) * t, a.v + (b.v - a.v) * t};
}

// Keeps the part of the polygon where (axis u or v) compared with `edge` holds (>= when `lower`).
void Clip(std::vector<Corner>& poly, std::vector<Corner>& scratch, bool onU, float edge, bool lower) {
    scratch.clear();
    auto inside = [&](const Corner& c) { return lower ? (onU ? c.u : c.v) >= edge : (onU ? c.u : c.v) <= edge; };
    for (size_t i = 0; i < poly.size(); ++i) {
        const Corner& a = poly[i];
        const Corner& b = poly[(i + 1) % poly.size()];
        const bool ia = inside(a), ib = inside(b);
        if (ia) scratch.push_back(a);
        if (ia != ib) {
            const float da = (onU ? a.u : a.v) - edge, db = (onU ? b.u : b.v) - edge;
            scratch.push_back(Mix(a, b, da / (da - db)));
        }
    }
    poly.swap(scratch);
}

// SDL's software triangles cut their corners to whole pixels: a copy standing in for them starts
// and ends where they do.
int PixelEdge(float edge) { return static_cast<int>(edge); }

float Cross(const Corner& o, const Corner& a, const Corner& b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Two triangles of a mesh sharing an edge, whose texture follows one plane over both and whose
// union is convex, are one quad: its repeat cells come out whole where the triangles' would be cut
// along the diagonal.
bool JoinTriangle(std::vector<Corner>& poly, const size_t ia[3], const Corner b[3], const size_t ib[3]) {
    int extra = -1, shared = 0;
    for (int k = 0; k < 3; ++k) {
        const bool inA = ib[k] == ia[0] || ib[k] == ia[1] || ib[k] == ia[2];
        if (inA) ++shared;
        else extra = k;
    }
    if (shared != 2 || extra < 0) return false;
    // The side of the first triangle the second one shares.
    int side = -1;
    for (int k = 0; k < 3; ++k) {
        const size_t p = ia[k], q = ia[(k + 1) % 3];
        const bool pInB = p == ib[0] || p == ib[1] || p == ib[2], qInB = q == ib[0] || q == ib[1] || q == ib[2];
        if (pInB && qInB) side = k;
    }
    if (side < 0) return false;
    const Corner& e = b[extra];
    // The texture position the first triangle's plane gives the extra corner.
    const float area = Cross(poly[0], poly[1], poly[2]);
    if (std::fabs(area) < 1e-12f) return false;
    const float l1 = Cross(poly[0], e, poly[2]) / area, l2 = Cross(poly[0], poly[1], e) / area, l0 = 1.0f - l1 - l2;
    const float u = l0 * poly[0].u + l1 * poly[1].u + l2 * poly[2].u;
    const float v = l0 * poly[0].v + l1 * poly[1].v + l2 * poly[2].v;
    constexpr float kSamePlane = 1e-4f;
    if (std::fabs(u - e.u) > kSamePlane || std::fabs(v - e.v) > kSamePlane) return false;
    std::vector<Corner> quad(poly.begin(), poly.end());
    quad.insert(quad.begin() + side + 1, e);
    float sign = 0;
    for (size_t k = 0; k < 4; ++k) {
        const float c = Cross(quad[k], quad[(k + 1) % 4], quad[(k + 2) % 4]);
        if (std::fabs(c) < 1e-12f || (sign != 0 && (c > 0) != (sign > 0))) return false;
        sign = c;
    }
    poly.swap(quad);
    return true;
}

}  // namespace

// A repeat cell that came out as an upright rectangle of the screen, its texture upright too, is a
// plain copy: the triangles' temporary surfaces cost several times the pixels they cover.
bool Presenter::Impl::CopyCell(const std::vector<Corner>& cell, float ku, float kv, const ui::Sprite& sprite,
                               SDL_Texture* texture, const ui::Affine2& cameraToPixels, SDL_Color color) {
    // Clipping through a corner leaves repeated points: up to eight on the four corners.
    if (cell.size() < 4 || cell.size() > 8) return false;
    ui::Vector2 p[8];
    const size_t n = cell.size();
    for (size_t i = 0; i < n; ++i) p[i] = cameraToPixels.Apply({cell[i].x, cell[i].y});
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (size_t i = 0; i < n; ++i)
        x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x), y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
    // Every corner on the rectangle's corners, u following x and v following y alone.
    constexpr float kNear = 1e-3f;
    float uLeft = 0, uRight = 0, vTop = 0, vBottom = 0;
    bool left = false, right = false, top = false, bottom = false;
    unsigned corners = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool atLeft = std::fabs(p[i].x - x0) < kNear, atRight = std::fabs(p[i].x - x1) < kNear;
        const bool atTop = std::fabs(p[i].y - y0) < kNear, atBottom = std::fabs(p[i].y - y1) < kNear;
        if (atLeft == atRight || atTop == atBottom) return false;
        corners |= 1u << ((atLeft ? 0 : 1) + (atTop ? 0 : 2));
        const float u = cell[i].u - ku, v = cell[i].v - kv;
        float& su = atLeft ? uLeft : uRight;
        bool& seenU = atLeft ? left : right;
        if (seenU && std::fabs(su - u) > kNear) return false;
        su = u, seenU = true;
        float& sv = atTop ? vTop : vBottom;
        bool& seenV = atTop ? top : bottom;
        if (seenV && std::fabs(sv - v) > kNear) return false;
        sv = v, seenV = true;
    }
    if (corners != 15u) return false;
    if (!(uRight > uLeft) || !(vTop > vBottom)) return false;  // mirrored: the triangles take it
    const int px0 = PixelEdge(x0), px1 = PixelEdge(x1), py0 = PixelEdge(y0), py1 = PixelEdge(y1);
    if (px1 <= px0 || py1 <= py0) return true;  // the triangles would cover no pixel either
    // The cell's texture part, to the nearest texel, spread over those pixels as the triangles do.
    const float du = (uRight - uLeft) / (x1 - x0), dv = (vTop - vBottom) / (y1 - y0);
    const float ua = std::clamp(uLeft + (static_cast<float>(px0) - x0) * du, 0.0f, 1.0f);
    const float ub = std::clamp(uLeft + (static_cast<float>(px1) - x0) * du, 0.0f, 1.0f);
    const float va = std::clamp(vTop - (static_cast<float>(py0) - y0) * dv, 0.0f, 1.0f);
    const float vb = std::clamp(vTop - (static_cast<float>(py1) - y0) * dv, 0.0f, 1.0f);
    const int sx0 = static_cast<int>(std::lround(sprite.rect.x + ua * sprite.rect.width));
    const int sx1 = static_cast<int>(std::lround(sprite.rect.x + ub * sprite.rect.width));
    const int sy0 = static_cast<int>(std::lround(sprite.rect.y + (1.0f - va) * sprite.rect.height));
    const int sy1 = static_cast<int>(std::lround(sprite.rect.y + (1.0f - vb) * sprite.rect.height));
    if (sx1 <= sx0 || sy1 <= sy0) return false;
    const SDL_Rect src{sx0, sy0, sx1 - sx0, sy1 - sy0};
    const SDL_Rect dst{px0, py0, px1 - px0, py1 - py0};
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    CopyPart(texture, src, SDL_FRect{static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                                     static_cast<float>(dst.h)}, color);
    // The triangles take their tint from the vertices.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return true;
}

void Presenter::Impl::DrawTiledSprite(const render2d::SpriteRenderer& r, const ui::Affine2& m) {
    const ui::Sprite& sprite = *r.sprite;
    const float ppu = std::max(sprite.pixelsPerUnit, 1e-3f);
    const float tw = sprite.rect.width / ppu, th = sprite.rect.height / ppu;
    const float w = r.size.x, h = r.size.y;
    if (!(tw > 0) || !(th > 0) || !(w > 0) || !(h > 0)) return;
    const int columns = static_cast<int>(std::min(std::ceil(w / tw), static_cast<float>(kMaxTiles)));
    const int rows = static_cast<int>(std::min(std::ceil(h / th), static_cast<float>(kMaxTiles / std::max(columns, 1))));
    const float x0 = -sprite.pivot.x * w, y0 = -sprite.pivot.y * h;
    std::vector<Quad> quads;
    quads.reserve(static_cast<size_t>(columns) * static_cast<size_t>(rows));
    // A tile's far edges are its neighbours' near ones, the same floats: the pixel edges they round
    // to are shared.
    auto edgeX = [&](int i) { return x0 + static_cast<float>(i) * tw; };
    auto edgeY = [&](int j) { return y0 + static_cast<float>(j) * th; };
    for (int j = 0; j < rows; ++j) {
        const float fy = std::min(1.0f, (h - static_cast<float>(j) * th) / th);
        for (int i = 0; i < columns; ++i) {
            const float fx = std::min(1.0f, (w - static_cast<float>(i) * tw) / tw);
            // A cut tile keeps its left and bottom part.
            quads.push_back({sprite.rect.x, sprite.rect.y + sprite.rect.height * (1 - fy),
                             sprite.rect.x + sprite.rect.width * fx, sprite.rect.y + sprite.rect.height, edgeX(i),
                             edgeY(j), fx < 1.0f ? x0 + w : edgeX(i + 1), fy < 1.0f ? y0 + h : edgeY(j + 1)});
        }
    }
    DrawQuads(TextureOf(sprite), quads, m, Tint(r.color));
}

void Presenter::Impl::DrawMesh(const render2d::MeshRenderer& r, const ui::Affine2& cameraToPixels) {
    const engine::GameObject* go = r.GetGameObject();
    const auto* filter = go->GetComponent<render2d::MeshFilter>();
    const render2d::Material* material = r.sharedMaterial.get();
    if (filter == nullptr || !filter->mesh || material == nullptr || material->color.a <= 0) return;
    const render2d::Mesh& mesh = *filter->mesh;
    const ui::Sprite* sprite = material->mainTexture().get();
    SDL_Texture* texture = sprite != nullptr ? TextureOf(*sprite) : nullptr;
    int pw = 1, ph = 1;
    if (texture != nullptr) {
        SDL_QueryTexture(texture, nullptr, nullptr, &pw, &ph);
        // The tint goes with the vertices here.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
    if (texture != nullptr && (sprite->rect.width <= 0 || sprite->rect.height <= 0)) return;
    ++stats.images;
    const SDL_Color color = Tint(material->color);
    // The 2D shader: texture coordinates times the tiling, shifted up by "_Offset" heights.
    const float tilingX = material->HasProperty("_TilingX") ? material->GetFloat("_TilingX") : 1.0f;
    const float tilingY = material->HasProperty("_TilingY") ? material->GetFloat("_TilingY") : 1.0f;
    const float offset = material->offset;
    const bool hasUv = mesh.uv().size() == mesh.vertices().size();
    const bool upright = cameraToPixels.b == 0 && cameraToPixels.c == 0 && cameraToPixels.a > 0 && cameraToPixels.d < 0;
    std::vector<Corner> poly, scratch, cell;
    std::vector<SDL_FPoint> local, uv;
    for (size_t t = 0; t + 2 < mesh.triangles().size(); t += 3) {
        if (!mesh.TriangleValid(t)) continue;
        poly.clear();
        for (size_t k = t; k < t + 3; ++k) {
            const auto index = static_cast<size_t>(mesh.triangles()[k]);
            const engine::Vector3 p = go->TransformPoint(mesh.vertices()[index]);
            const engine::Vector2 q = hasUv ? mesh.uv()[index] : engine::Vector2{};
            poly.push_back({p.x, p.y, q.x * tilingX, q.y * tilingY - offset});
        }
        if (texture != nullptr && t + 5 < mesh.triangles().size() && mesh.TriangleValid(t + 3)) {
            size_t ia[3], ib[3];
            Corner b[3];
            for (size_t k = 0; k < 3; ++k) {
                ia[k] = static_cast<size_t>(mesh.triangles()[t + k]);
                ib[k] = static_cast<size_t>(mesh.triangles()[t + 3 + k]);
                const engine::Vector3 p = go->TransformPoint(mesh.vertices()[ib[k]]);
                const engine::Vector2 q = hasUv ? mesh.uv()[ib[k]] : engine::Vector2{};
                b[k] = {p.x, p.y, q.x * tilingX, q.y * tilingY - offset};
            }
            if (JoinTriangle(poly, ia, b, ib)) t += 3;
        }
        if (texture == nullptr) {
            local = {{poly[0].x, poly[0].y}, {poly[1].x, poly[1].y}, {poly[2].x, poly[2].y}};
            DrawPolygon(nullptr, local, {}, cameraToPixels, color);
            continue;
        }
        float u0 = poly[0].u, u1 = u0, v0 = poly[0].v, v1 = v0;
        for (const auto& c : poly) {
            u0 = std::min(u0, c.u), u1 = std::max(u1, c.u), v0 = std::min(v0, c.v), v1 = std::max(v1, c.v);
        }
        if (!std::isfinite(u0) || !std::isfinite(u1) || !std::isfinite(v0) || !std::isfinite(v1)) continue;
        const float ku0 = std::floor(u0), kv0 = std::floor(v0);
        const float cellsU = std::max(1.0f, std::ceil(u1) - ku0), cellsV = std::max(1.0f, std::ceil(v1) - kv0);
        if (cellsU * cellsV > static_cast<float>(kMaxCells)) continue;
        // Each texture repeat of the triangle is drawn on its own: the picture holds many sprites.
        for (float ku = ku0; ku < ku0 + cellsU; ku += 1.0f) {
            for (float kv = kv0; kv < kv0 + cellsV; kv += 1.0f) {
                cell = poly;
                Clip(cell, scratch, true, ku, true);
                if (!cell.empty()) Clip(cell, scratch, true, ku + 1.0f, false);
                if (!cell.empty()) Clip(cell, scratch, false, kv, true);
                if (!cell.empty()) Clip(cell, scratch, false, kv + 1.0f, false);
                if (cell.size() < 3) continue;
                if (upright && CopyCell(cell, ku, kv, *sprite, texture, cameraToPixels, color)) continue;
                local.clear();
                uv.clear();
                for (const auto& c : cell) {
                    local.push_back({c.x, c.y});
                    const float fu = std::clamp(c.u - ku, 0.0f, 1.0f), fv = std::clamp(c.v - kv, 0.0f, 1.0f);
                    uv.push_back({(sprite->rect.x + fu * sprite->rect.width) / static_cast<float>(pw),
                                  (sprite->rect.y + (1.0f - fv) * sprite->rect.height) / static_cast<float>(ph)});
                }
                DrawPolygon(texture, local, uv, cameraToPixels, color);
            }
        }
    }
}

void Presenter::Impl::DrawTextMesh(const render2d::TextMesh& t, const ui::Affine2& cameraToPixels) {
    if (t.color.a <= 0 || t.text.empty()) return;
    ++stats.texts;
    const engine::GameObject* go = t.GetGameObject();
    const engine::Vector3 at = go->Position();
    const float points = t.fontSize > 0 ? static_cast<float>(t.fontSize) : kOwnFontSize;
    const float lineHeight = points / kPointsPerUnit * t.characterSize * std::fabs(go->LossyScale().y);
    const float pixels = lineHeight * std::fabs(cameraToPixels.d);
    if (!std::isfinite(pixels) || pixels < 1.0f) return;
    const int pixelSize = static_cast<int>(std::lround(std::min(pixels, 512.0f)));
    const int column = static_cast<int>(t.anchor) % 3, row = static_cast<int>(t.anchor) / 3;
    const TextEntry* entry = CachedText(t, t.text, pixelSize, 0, column);
    if (entry == nullptr) return;
    // The anchor names the point of the text's box that stands at the object.
    const ui::Vector2 p = cameraToPixels.Apply({at.x, at.y});
    const auto w = static_cast<float>(entry->w), h = static_cast<float>(entry->h);
    const float x = column == 0 ? p.x : column == 1 ? p.x - w * 0.5f : p.x - w;
    const float y = row == 0 ? p.y : row == 1 ? p.y - h * 0.5f : p.y - h;
    const SDL_FRect dst{std::round(x), std::round(y), w, h};
    const SDL_Color color = Tint(t.color);
    SDL_SetTextureColorMod(entry->texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(entry->texture, color.a);
    SDL_RenderCopyF(renderer, entry->texture, nullptr, &dst);
}

void Presenter::Impl::DrawParticles(const render2d::ParticleSystem& system, const ui::Affine2& cameraToPixels) {
    if (system.Particles().empty() || system.startColor.a <= 0) return;
    ++stats.images;
    const ui::Sprite* sprite = system.sprite.get();
    SDL_Texture* texture = sprite != nullptr ? TextureOf(*sprite) : nullptr;
    // A sprite keeps its shape: its longer side is the particle's size.
    float fx = 0.5f, fy = 0.5f;
    if (texture != nullptr && sprite->rect.width > 0 && sprite->rect.height > 0) {
        const float longer = std::max(sprite->rect.width, sprite->rect.height);
        fx = 0.5f * sprite->rect.width / longer;
        fy = 0.5f * sprite->rect.height / longer;
    } else {
        texture = nullptr;
    }
    const float sx0 = sprite ? sprite->rect.x : 0, sy0 = sprite ? sprite->rect.y : 0;
    const float sx1 = sprite ? sx0 + sprite->rect.width : 0, sy1 = sprite ? sy0 + sprite->rect.height : 0;
    for (const auto& p : system.Particles()) {
        const SDL_Color color = Tint(system.ColorOf(p));
        if (color.a == 0) continue;
        const float hw = p.size * fx, hh = p.size * fy;
        if (!std::isfinite(p.position.x) || !std::isfinite(p.position.y) || !std::isfinite(hw)) continue;
        particleQuad.assign(1, Quad{sx0, sy0, sx1, sy1, p.position.x - hw, p.position.y - hh, p.position.x + hw,
                                    p.position.y + hh});
        DrawQuads(texture, particleQuad, cameraToPixels, color);
    }
}

}  // namespace window
