/*
 * Scrolls a cave upward as three kinds of parts: a tiled background, ground strips whose texture
 * slides, and wall columns made of separate pieces. CaveController::Injects passes one speed and
 * the screen scaler to the parts in Awake and again every frame; each part stores them and
 * multiplies the speed by its own modifier in its Update. Layout is done apart from that, in the
 * background's Start and in the two Swap methods, and it needs the scaler to have been injected
 * first. The background and the strips wrap an offset, while a column moves its pieces and reuses
 * the topmost one.
 */
#include "game/world/cave/CaveScrolling.h"

#include <cmath>
#include <string>

#include "game/world/PositioningUtils.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"

namespace Korvel::Delvmar {

namespace {

// x wrapped into [0, length): a floating modulo that is never negative.
float Wrap(float x, float length) {
    // Written as a negated comparison so that a NaN length also gives 0, as do zero and negative
    // lengths.
    if (!(length > 0.0f)) return 0.0f;
    float r = std::fmod(x, length);
    // fmod keeps the sign of x: Wrap(-1, 10) gets -1 and becomes 9.
    if (r < 0.0f) r += length;
    // A tiny negative remainder plus length can round to length itself, which lies outside the
    // range, so it becomes 0.
    return r >= length ? 0.0f : r;
}

float FrameTime() { return static_cast<float>(engine::Time::DeltaTime()); }

// Callers take x as the screen's width and y as its height in world units.
engine::Vector2 ScreenInWorld(const Scaler& scaler) {
    return PositioningUtils::GetTopRightPosition(scaler.ScreenScale());
}

render2d::SpriteRenderer* TiledRenderer(engine::GameObject* go) {
    auto* r = go->GetComponent<render2d::SpriteRenderer>();
    if (r != nullptr) r->drawMode = render2d::SpriteRenderer::DrawMode::Tiled;
    return r;
}

}  // namespace

// ---- background ----

void CaveBackgroundController::Inject(Scaler* screenScale, float speed) {
    // A null scaler leaves the speed untouched too, so the last injected values stay in force.
    if (screenScale == nullptr) return;
    if (cameraScaler.Get() != screenScale) cameraScaler = screenScale;  // a handle copy is not free
    if (scrollSpeedModifier < 0.0f) scrollSpeedModifier = 0.0f;
    originalScrollSpeed = speed;
}

void CaveBackgroundController::Start() {
    Scaler* scaler = cameraScaler.Get();
    if (scaler == nullptr) return;
    if (scrollSpeedModifier < 0.0f) scrollSpeedModifier = 0.0f;
    const engine::Vector2 screen = ScreenInWorld(*scaler);
    const float w = screen.x, h = screen.y;
    auto* own = TiledRenderer(GetGameObject());
    float tile = 0.0f;
    // With no sprite the tile stays 0, then so do height and scrollLength, and Wrap holds the
    // offset at 0.
    if (own != nullptr && own->sprite) {
        const float ppu = own->sprite->pixelsPerUnit > 0 ? own->sprite->pixelsPerUnit : 1.0f;
        tile = own->sprite->rect.height / ppu;
    }
    float height = 0.0f;
    if (tile > 0.0f) {
        // The even count makes half the sprite a whole number of tiles, so the jump back by
        // scrollLength shows the same picture. With h = 1000 and a tile of 300, 2000 / 300 rounds
        // up to 7, then 8; the height is 2400 and scrollLength is 1200, four tiles.
        double c = std::ceil(2.0 * static_cast<double>(h) / static_cast<double>(tile));
        if (std::fmod(c, 2.0) != 0.0) c += 1.0;
        height = tile * static_cast<float>(c);
    }
    if (own != nullptr) own->size = {w, height};
    // For a sprite centred on its position this puts the top edge at h: with h = 1000 and height
    // 2400 the centre is -200, and -200 + 1200 = 1000.
    startPos = {w / 2.0f, (2.0f * h - height) / 2.0f, GetGameObject()->LocalPosition().z};
    currentYPos = 0.0f;
    scrollLength = height / 2.0f;
    GetGameObject()->SetLocalPosition(startPos);
    scrollSpeed = originalScrollSpeed * scrollSpeedModifier;
    if (auto* second = secondBackground.Get()) {
        if (auto* r = TiledRenderer(second)) r->size = {w, height};
        // One full height up, and the third sprite two heights up. Update moves only this object,
        // so both follow it only as its children.
        second->SetLocalPosition({0.0f, height / 2.0f + height / 2.0f, 0.0f});
    }
    if (auto* third = thirdBackground.Get()) {
        if (auto* r = TiledRenderer(third)) r->size = {w, height};
        third->SetLocalPosition({0.0f, height + height, 0.0f});
    }
}

void CaveBackgroundController::Update() {
    scrollSpeed = originalScrollSpeed * scrollSpeedModifier;
    // The offset is kept apart from the position and added to startPos, so rounding never builds
    // up in the layout. With scrollLength 1200, an offset of 1195 and a step of 10 give 5.
    currentYPos = Wrap(currentYPos + FrameTime() * scrollSpeed, scrollLength);
    GetGameObject()->SetLocalPosition(startPos + engine::Vector3{0.0f, currentYPos, 0.0f});
}

// ---- ground strip ----

void CaveGroundController::Inject(Scaler* screenScale, float speed) {
    if (screenScale == nullptr) return;
    if (cameraScaler.Get() != screenScale) cameraScaler = screenScale;  // a handle copy is not free
    scrollSpeed = std::max(speed, 0.0f);
}

void CaveGroundController::SwapGroundTexture(const ui::SpritePtr& texture) {
    auto* renderer = GetGameObject()->GetComponent<render2d::MeshRenderer>();
    const render2d::MaterialPtr& current = renderer != nullptr ? renderer->sharedMaterial : material;
    // The strip gets its own copy, because Update changes the offset and a shared material would
    // move every other user of it.
    material = current ? std::make_shared<render2d::Material>(*current) : std::make_shared<render2d::Material>();
    material->SetMainTexture(texture);
    if (renderer != nullptr) renderer->SetMaterial(material);
    // In world units at the art's first scale, so the texture keeps pace with the walls.
    scrollHeight = texture && texture->pixelsPerUnit > 0 ? texture->rect.height / texture->pixelsPerUnit : 0.0f;
    if (Scaler* scaler = cameraScaler.Get()) {
        engine::Vector3 scale = GetGameObject()->LocalScale();
        scale.x = ScreenInWorld(*scaler).x;
        GetGameObject()->SetLocalScale(scale);
    }
    // Texture heights per second: a speed of 300 over a scrollHeight of 600 gives 0.5, which is
    // 300 units per second again. A height of 0 stops the texture instead of dividing by zero.
    textureSpeed = scrollHeight > 0.0f ? scrollSpeed * scrollSpeedModifier / scrollHeight : 0.0f;
}

void CaveGroundController::Update() {
    if (!material) return;
    textureSpeed = scrollHeight > 0.0f ? scrollSpeed * scrollSpeedModifier / scrollHeight : 0.0f;
    // On a repeating texture a whole offset looks the same as 0, and staying below 1 keeps the
    // float precise over a long run.
    material->offset = Wrap(material->offset + FrameTime() * textureSpeed, 1.0f);
}

// ---- wall pieces ----

render2d::SpriteRenderer* CaveElement::Renderer() {
    // Looked up on first use and added if the object has none, which is why the setters use the
    // result without a null check.
    if (!renderer_) {
        auto* r = GetGameObject()->GetComponent<render2d::SpriteRenderer>();
        if (r == nullptr) r = GetGameObject()->AddComponent<render2d::SpriteRenderer>();
        renderer_ = r;
    }
    return renderer_.Get();
}

void CaveElement::SetSprite(const ui::SpritePtr& sprite) {
    auto* r = Renderer();
    r->sprite = sprite;
    // Measured after the sprite is assigned; CaveSideController stacks the pieces by this height.
    SpriteHeight = r->DrawnSize().y;
}

void CaveElement::SetOrderInLayer(int index) { Renderer()->sortingOrder = std::max(index, 0); }

// ---- wall column ----

void CaveSideController::Inject(Scaler* screenScale, float speed) {
    if (screenScale == nullptr) return;
    if (cameraScaler.Get() != screenScale) cameraScaler = screenScale;  // a handle copy is not free
    if (scrollSpeedModifier < 0.0f) scrollSpeedModifier = 0.0f;
    originalScrollSpeed = speed;
}

void CaveSideController::AlignHorizontal() {
    Scaler* scaler = cameraScaler.Get();
    if (scaler == nullptr) return;
    const float w = ScreenInWorld(*scaler).x;
    // With a width of 1080, alignment 0 gives x = 0 and alignment 1 gives x = 1080.
    GetGameObject()->SetLocalPosition(
        {w * static_cast<float>(alignment), 1600.0f, GetGameObject()->LocalPosition().z});
}

ui::SpritePtr CaveSideController::RandomSprite() const {
    if (sprites.empty()) return nullptr;
    return sprites[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sprites.size())))];
}

void CaveSideController::SwapSidesSprite(const std::vector<ui::SpritePtr>& newSprites) {
    // Dead references go first, so a column whose pieces were all destroyed is built anew rather
    // than redrawn.
    std::erase_if(parts, [](const engine::Ref<CaveElement>& p) { return !p; });
    sprites = newSprites;
    if (!parts.empty()) {
        for (auto& part : parts) part->SetSprite(RandomSprite());
        return;
    }
    AlignHorizontal();
    Scaler* scaler = cameraScaler.Get();
    const float h = scaler != nullptr ? ScreenInWorld(*scaler).y : 0.0f;
    screenHeight = h;
    for (auto* old : GetGameObject()->GetComponentsInChildren<CaveElement>())
        if (old->GetGameObject() != GetGameObject()) engine::Destroy(old->GetGameObject());
    // With h = 1000 and minHeightOrigin 2 the limit is 2600, so pieces of 500 stop at six, at y
    // from -1000 to 1500.
    const double limit = static_cast<double>(h * minHeightOrigin) * 1.3;
    if (limit > 0.0 && !sprites.empty()) {
        double sum = 0.0;
        do {
            auto* go = engine::GameObject::Create("Wall_" + std::to_string(parts.size()), GetGameObject());
            auto* element = go->AddComponent<CaveElement>();
            go->SetLocalPosition({0.0f, static_cast<float>(sum) - (h * minHeightOrigin - h), 0.0f});
            element->SetSprite(RandomSprite());
            element->SetOrderInLayer(orderInLayer);
            // Pieces are stacked upward, so the last one added is the top one and index 0 the
            // lowest.
            topElementIndex = static_cast<int>(parts.size());
            parts.emplace_back(element);
            // A piece without height would never fill the column.
            if (!(element->SpriteHeight > 0.0f)) break;
            sum += element->SpriteHeight;
        } while (sum < limit);
    }
    scrollSpeed = originalScrollSpeed * scrollSpeedModifier;
}

void CaveSideController::Update() {
    scrollSpeed = originalScrollSpeed * scrollSpeedModifier;
    const size_t n = parts.size();
    if (n == 0) return;
    const float step = FrameTime() * scrollSpeed;
    for (auto& part : parts) {
        if (CaveElement* e = part.Get()) {
            engine::GameObject* go = e->GetGameObject();
            engine::Vector3 p = go->LocalPosition();
            p.y += step;
            go->SetLocalPosition(p);
        }
    }
    const size_t topIndex = static_cast<size_t>(topElementIndex) % n;
    CaveElement* top = parts[topIndex].Get();
    // Indices rise with height around the ring, so the one after the top is the lowest piece.
    CaveElement* below = parts[(topIndex + 1) % n].Get();
    if (top == nullptr || below == nullptr) return;
    engine::GameObject* topObject = top->GetGameObject();
    if (topObject->LocalPosition().y > screenHeight) {
        // The new sprite comes before the placement, which needs its height.
        top->SetSprite(RandomSprite());
        engine::Vector3 p = topObject->LocalPosition();
        p.y = below->GetGameObject()->LocalPosition().y - top->SpriteHeight;
        topObject->SetLocalPosition(p);
        // The next piece down becomes the top. Adding n first keeps the unsigned index from going
        // below zero: of six pieces, 0 leads to 5.
        topElementIndex = static_cast<int>((topIndex + n - 1) % n);
    }
}

// ---- the controller ----

void CaveController::Injects() {
    // SetCaveScrollSpeed stores any value, so a negative one is raised to 0 here before the parts
    // get it.
    if (scrollSpeed < 0.0f) scrollSpeed = 0.0f;
    Scaler* scaler = cameraScaler.Get();
    if (auto* g = groundController1.Get()) g->Inject(scaler, scrollSpeed);
    if (auto* g = groundController2.Get()) g->Inject(scaler, scrollSpeed);
    for (auto& side : sideControllers)
        if (auto* s = side.Get()) s->Inject(scaler, scrollSpeed);
    if (auto* b = backgroundController.Get()) b->Inject(scaler, scrollSpeed);
}

}  // namespace Korvel::Delvmar
