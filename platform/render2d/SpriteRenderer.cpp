#include "platform/render2d/SpriteRenderer.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace render2d {

namespace {

struct RendererRegistry {
    std::vector<engine::Ref<SpriteRenderer>> renderers;  // in the order they were enabled
};

RendererRegistry& Registry() { return engine::Engine::Current().Service<RendererRegistry>(); }

void Forget(SpriteRenderer* renderer) {
    if (!engine::Engine::HasCurrent()) return;
    std::erase_if(Registry().renderers,
                  [renderer](const engine::Ref<SpriteRenderer>& r) { return !r || r.Get() == renderer; });
}

}  // namespace

std::vector<SpriteRenderer*> SpriteRenderer::InDrawOrder() {
    std::vector<SpriteRenderer*> out;
    if (!engine::Engine::HasCurrent()) return out;
    for (auto& ref : Registry().renderers)
        if (SpriteRenderer* r = ref.Get(); r != nullptr && r->IsActiveAndEnabled()) out.push_back(r);
    std::stable_sort(out.begin(), out.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
        if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
        return a->sortingOrder < b->sortingOrder;
    });
    return out;
}

void SpriteRenderer::OnEnable() {
    Forget(this);
    Registry().renderers.emplace_back(this);
}

void SpriteRenderer::OnDisable() { Forget(this); }
void SpriteRenderer::OnDestroy() { Forget(this); }

}  // namespace render2d
