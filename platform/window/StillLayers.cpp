/*
 * Saves redrawing the back of the world while it stands still. World items are written out as runs
 * of 64-bit words, and the run of leading entries that matches the last frame's key is painted
 * once into a target texture, which later frames copy to the screen in one call. `worldKey`,
 * `lastWorldKey` and `worldItems` must be filled for the frame before `ShowStillLayers` runs, and
 * its result tells the caller how many leading entries are already on the screen.
 */
#include <cstring>

#include "platform/engine/GameObject.h"
#include "platform/render2d/Camera.h"
#include "platform/window/PresenterImpl.h"

namespace window {

namespace {

// A mesh past this many vertices is not worth describing every frame.
constexpr size_t kStillMeshVertices = 4096;

void PutWord(std::vector<uint64_t>& words, uint64_t w) { words.push_back(w); }
// Stores the bit pattern, so entries compare by exact bits: 0.0f and -0.0f count as a change,
// while a NaN with the same bits counts as equal.
void PutFloat(std::vector<uint64_t>& words, float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    words.push_back(bits);
}
void PutPointer(std::vector<uint64_t>& words, const void* p) { words.push_back(reinterpret_cast<uintptr_t>(p)); }
void PutColor(std::vector<uint64_t>& words, engine::Color c) {
    PutFloat(words, c.r);
    PutFloat(words, c.g);
    PutFloat(words, c.b);
    PutFloat(words, c.a);
}

// Everything of a sprite a drawing reads: its picture and where in it.
void PutSprite(std::vector<uint64_t>& words, const ui::Sprite* sprite) {
    PutPointer(words, sprite);
    if (sprite == nullptr) return;
    const ui::SpritePicture* picture = sprite->picture.get();
    PutPointer(words, picture);
    PutPointer(words, picture != nullptr ? picture->encoded.get() : nullptr);
    // The byte count stands beside the address, so a buffer of another length at the same address
    // still changes the entry.
    PutWord(words, picture != nullptr && picture->encoded ? picture->encoded->size() : 0);
    for (float v : {sprite->rect.x, sprite->rect.y, sprite->rect.width, sprite->rect.height, sprite->pivot.x,
                    sprite->pivot.y, sprite->pixelsPerUnit})
        PutFloat(words, v);
}

}  // namespace

// Entry i is the words from Begin(i) up to ends[i]. Each key uses its own start, so equal entries
// match even at different offsets. An index past the end of either key is a mismatch, which also
// ends the count in `ShowStillLayers`.
bool WorldKey::SameEntry(const WorldKey& other, size_t i) const {
    if (i >= ends.size() || i >= other.ends.size()) return false;
    const size_t b = Begin(i), n = ends[i] - b, ob = other.Begin(i);
    if (other.ends[i] - ob != n) return false;
    return n == 0 || std::memcmp(&words[b], &other.words[ob], n * sizeof(uint64_t)) == 0;
}

// Appends what the drawing of the item depends on, and answers false when the item cannot be held
// still. Words appended before a false answer stay in the vector.
bool Presenter::Impl::DescribeWorldItem(const WorldItem& item, std::vector<uint64_t>& words) const {
    PutWord(words, static_cast<uint64_t>(item.kind));
    PutPointer(words, item.what);
    switch (item.kind) {
        case WorldItem::Kind::Sprite: {
            const auto& r = *static_cast<const render2d::SpriteRenderer*>(item.what);
            const engine::GameObject* go = r.GetGameObject();
            const engine::Vector3 p = go->Position(), s = go->LossyScale();
            for (float v : {p.x, p.y, go->RotationZ(), s.x, s.y, r.size.x, r.size.y}) PutFloat(words, v);
            PutColor(words, r.color);
            // Flips take bits 0 and 1, the draw mode the bits above: flipY alone with mode 1 gives
            // 2 | 4 = 6.
            PutWord(words, (r.flipX ? 1u : 0u) | (r.flipY ? 2u : 0u) | (static_cast<unsigned>(r.drawMode) << 2));
            PutSprite(words, r.sprite.get());
            return true;
        }
        case WorldItem::Kind::Mesh: {
            const auto& r = *static_cast<const render2d::MeshRenderer*>(item.what);
            const engine::GameObject* go = r.GetGameObject();
            const auto* filter = go->GetComponent<render2d::MeshFilter>();
            const render2d::Mesh* mesh = filter != nullptr ? filter->mesh.get() : nullptr;
            const render2d::Material* material = r.sharedMaterial.get();
            PutPointer(words, mesh);
            PutPointer(words, material);
            // `DrawMesh` draws nothing without a mesh or a material, so the two addresses describe
            // the item fully.
            if (mesh == nullptr || material == nullptr) return true;
            if (mesh->vertices().size() > kStillMeshVertices || mesh->triangles().size() > 3 * kStillMeshVertices)
                return false;
            // Three points fix the object's whole plane mapping.
            for (const engine::Vector3& local : {engine::Vector3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) {
                const engine::Vector3 w = go->TransformPoint(local);
                PutFloat(words, w.x);
                PutFloat(words, w.y);
            }
            PutColor(words, material->color);
            PutFloat(words, material->offset);
            PutFloat(words, material->HasProperty("_TilingX") ? material->GetFloat("_TilingX") : 1.0f);
            PutFloat(words, material->HasProperty("_TilingY") ? material->GetFloat("_TilingY") : 1.0f);
            PutSprite(words, material->mainTexture().get());
            // The counts ahead of the three lists mark where one ends and the next begins, so
            // different splits of the same numbers cannot look equal.
            PutWord(words, mesh->vertices().size());
            for (const auto& v : mesh->vertices()) {
                PutFloat(words, v.x);
                PutFloat(words, v.y);
            }
            PutWord(words, mesh->uv().size());
            for (const auto& v : mesh->uv()) {
                PutFloat(words, v.x);
                PutFloat(words, v.y);
            }
            PutWord(words, mesh->triangles().size());
            for (int32_t t : mesh->triangles()) PutWord(words, static_cast<uint32_t>(t));
            return true;
        }
        case WorldItem::Kind::Particles: {
            // A system with nothing in flight draws nothing.
            const auto& system = *static_cast<const render2d::ParticleSystem*>(item.what);
            // The same test makes `DrawParticles` return early. Once particles are visible, the
            // system no longer counts as still.
            return system.Particles().empty() || system.startColor.a <= 0;
        }
        case WorldItem::Kind::Skeleton:
        case WorldItem::Kind::Text: return false;
    }
    return false;
}

void Presenter::Impl::DropStillLayers() {
    if (still.texture != nullptr) SDL_DestroyTexture(still.texture);
    still = StillLayers{};
}

// Returns how many leading entries are now on the screen, the screen's own included, or 0 when
// nothing was drawn and the caller has to draw everything.
size_t Presenter::Impl::ShowStillLayers(const ui::Affine2& cameraToPixels, SDL_Color back) {
    const size_t entries = worldKey.ends.size();
    // Entries that stood still since the last frame.
    size_t standing = 0;
    while (standing < entries && worldKey.SameEntry(lastWorldKey, standing)) ++standing;
    // The order matters: `items` is checked against `entries` before it indexes `ends`, and the
    // equal sizes keep memcmp inside both vectors.
    const bool held = still.texture != nullptr && still.items >= 2 && still.items <= entries &&
                      still.width == width && still.height == height &&
                      still.words.size() == worldKey.ends[still.items - 1] &&
                      std::memcmp(still.words.data(), worldKey.words.data(), still.words.size() * sizeof(uint64_t)) == 0;
    // A valid picture is reused until a longer run stands still: with 5 entries held, 5 standing
    // copies it and 9 standing repaints it with 9.
    if (held && standing <= still.items) {
        SDL_RenderCopy(renderer, still.texture, nullptr, nullptr);
        // The images inside the picture are counted as if drawn again, so the statistic does not
        // drop when the copy stands in for them.
        stats.images += still.images;
        stats.worldItemsKept += static_cast<int>(still.items - 1);
        return still.items;
    }
    // The screen's own entry alone is a clear: nothing to keep.
    if (standing < 2 || !SDL_RenderTargetSupported(renderer)) return 0;
    if (still.texture == nullptr || still.width != width || still.height != height) {
        DropStillLayers();
        still.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (still.texture == nullptr) return 0;
        // Copied whole over the cleared screen: nothing to blend with.
        SDL_SetTextureBlendMode(still.texture, SDL_BLENDMODE_NONE);
        still.width = width;
        still.height = height;
    }
    if (SDL_SetRenderTarget(renderer, still.texture) != 0) {
        // Dropping the texture also clears its words and count, so a later frame cannot take it
        // for a painted picture.
        DropStillLayers();
        return 0;
    }
    const int imagesBefore = stats.images;
    SDL_SetRenderDrawColor(renderer, back.r, back.g, back.b, 255);
    SDL_RenderClear(renderer);
    // Entry 0 is the screen, so entry i + 1 describes worldItems[i]: 5 standing entries draw items
    // 0 to 3.
    for (size_t i = 0; i + 1 < standing; ++i) DrawWorldItem(worldItems[i], cameraToPixels);
    // Drawing must return to the default target before the copy below, as a texture cannot be
    // copied onto itself.
    SDL_SetRenderTarget(renderer, nullptr);
    still.images = stats.images - imagesBefore;
    still.items = standing;
    // Keeps just the words of the painted entries, the prefix that `held` compares with later
    // keys.
    still.words.assign(worldKey.words.begin(), worldKey.words.begin() + static_cast<std::ptrdiff_t>(worldKey.ends[standing - 1]));
    SDL_RenderCopy(renderer, still.texture, nullptr, nullptr);
    return standing;
}

}  // namespace window
