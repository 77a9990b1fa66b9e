#include "game/core/drill/DrillEffects.h"

#include "game/core/drill/Drill.h"
#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar::Drill {

namespace {

// Over the drill's pictures (orders 10 and 11).
constexpr int kEffectsOrder = 20;

// From each part's object; the body (280 x 240) is centred on the drill's root and the bit (160 x
// 200) on its own object. The ladles' scoops hang at the bit's two sides (their skeleton pictures,
// "mine_ladle_left"/"_right"), the storage tank is the body's round hatch at the right, the battery
// its cells at the left, the engine its cab on top.
constexpr std::array<engine::Vector3, kEffectParts> kOffsets{{
    {0, -20, 0},     // drill bit
    {-94, -140, 0},  // left ladle: the scoop's lip
    {94, -140, 0},   // right ladle
    {56, -40, 0},     // storage
    {-78, -41, 0},    // battery
    {0, 75, 0},       // engine
}};

const engine::Component* PartOf(const Drill& drill, EffectPart part) {
    switch (part) {
        case EffectPart::Bit: return drill.boer.Get();
        case EffectPart::LeftLadle:
        case EffectPart::RightLadle: return drill.ladles.Get();
        case EffectPart::Storage: return drill.storage.Get();
        case EffectPart::Battery: return drill.battery.Get();
        case EffectPart::Engine: return drill.engine.Get();
    }
    return nullptr;
}

}  // namespace

void DressSetEffect(render2d::ParticleSystem& s) {
    s.duration = 0.5f;
    s.startColor = {0.85f, 0.82f, 0.78f, 0.85f};
    s.burstCount = 16;
    s.maxParticles = 48;
    s.startLifetime = {0.6f, 1.0f};
    s.startSpeed = {60, 240};
    s.spreadAngle = 360;
    s.gravity = -120;  // dust drifts up
    s.startSize = {20, 40};
    s.sortingOrder = kEffectsOrder;
}

void DressOutEffect(render2d::ParticleSystem& s) {
    s.duration = 0.4f;
    s.startColor = {1.0f, 0.78f, 0.25f, 1};
    s.burstCount = 20;
    s.maxParticles = 60;
    s.startLifetime = {0.3f, 0.6f};
    s.startSpeed = {300, 750};
    s.spreadAngle = 300;
    s.gravity = 1800;
    s.startSize = {8, 14};
    s.sortingOrder = kEffectsOrder;
}

engine::Vector3 EffectOffset(EffectPart part) { return kOffsets[static_cast<size_t>(part)]; }

engine::Vector3 EffectPlace(const Drill& drill, EffectPart part) {
    const engine::Component* owner = PartOf(drill, part);
    const engine::GameObject* at = owner != nullptr ? owner->GetGameObject() : drill.GetGameObject();
    return at->Position() + EffectOffset(part);
}

void AtPartPlace::Update() {
    if (const Drill* d = drill.Get()) GetGameObject()->SetPosition(EffectPlace(*d, part));
}

void DressSwapEffects(Drill& drill) {
    const auto follow = [&drill](render2d::ParticleSystem* system, EffectPart part) {
        auto* place = system->GetGameObject()->AddComponent<AtPartPlace>();
        place->drill = engine::Ref<Drill>(&drill);
        place->part = part;
        place->Update();
    };
    for (size_t i = 0; i < kEffectParts; ++i) {
        const auto part = static_cast<EffectPart>(i);
        if (auto* set = drill.setParticles[i].Get()) {
            DressSetEffect(*set);
            follow(set, part);
        }
        if (auto* out = drill.outParticles[i].Get()) {
            DressOutEffect(*out);
            follow(out, part);
        }
    }
}

}  // namespace Korvel::Delvmar::Drill
