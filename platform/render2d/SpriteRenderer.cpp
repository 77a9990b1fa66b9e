#include "platform/render2d/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/render2d/EnabledRegistry.h"
#include "platform/engine/GameObject.h"

namespace render2d {

std::vector<SpriteRenderer*> SpriteRenderer::InDrawOrder() {
    std::vector<SpriteRenderer*> out = EnabledRegistry<SpriteRenderer>::Enabled();
    std::stable_sort(out.begin(), out.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

engine::Vector2 SpriteRenderer::DrawnSize() const {
    if (drawMode == DrawMode::Tiled) return size;
    if (!sprite) return {0, 0};
    const float ppu = sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 1.0f;
    return {sprite->rect.width / ppu, sprite->rect.height / ppu};
}

engine::Rect SpriteRenderer::WorldBounds() const {
    const engine::Vector2 drawn = DrawnSize();
    const engine::Vector3 scale = GetGameObject()->LossyScale(), at = GetGameObject()->Position();
    const engine::Vector2 pivot = sprite ? sprite->pivot : engine::Vector2{0.5f, 0.5f};
    const float w = drawn.x * std::abs(scale.x), h = drawn.y * std::abs(scale.y);
    return {at.x - pivot.x * w, at.y - pivot.y * h, w, h};
}

void SpriteRenderer::OnEnable() { EnabledRegistry<SpriteRenderer>::Add(this); }
void SpriteRenderer::OnDisable() { EnabledRegistry<SpriteRenderer>::Remove(this); }
void SpriteRenderer::OnDestroy() { EnabledRegistry<SpriteRenderer>::Remove(this); }

}  // namespace render2d
