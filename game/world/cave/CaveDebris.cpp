#include "game/world/cave/CaveDebris.h"

#include <string>
#include <tuple>

#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

StartColorSetter StartColorOf(render2d::ParticleSystem* system) {
    return [ref = engine::Ref<render2d::ParticleSystem>(system)](engine::Color color) {
        if (auto* s = ref.Get()) s->startColor = color;
    };
}

CaveDebris BuildCaveDebris(engine::GameObject* parent, GroundController& ground) {
    auto* root = engine::GameObject::Create("Debris", parent);
    // Stone chips in world units (screen pixels): thrown up and out, falling back under gravity,
    // over the beams and the ground; the ground controller gives them the location's stone colour.
    auto make = [root](const std::string& name, int count, float size) {
        auto* system = engine::GameObject::Create(name, root)->AddComponent<render2d::ParticleSystem>();
        system->duration = 0.4f;
        system->startColor = {0.45f, 0.36f, 0.27f, 1};
        system->burstCount = count;
        system->maxParticles = count * 8;  // a fast finger keeps several bursts in the air
        system->startLifetime = {0.5f, 0.8f};
        system->startSpeed = {300, 800};
        system->direction = 90;
        system->spreadAngle = 150;
        system->gravity = 2400;
        system->startSize = {size * 0.5f, size};
        system->sortingOrder = 20;
        return system;
    };
    CaveDebris debris;
    auto* trickle = root->AddComponent<LadleTrickle>();
    debris.trickle = engine::Ref<LadleTrickle>(trickle);
    for (const char* name : {"LadleDebris_0", "LadleDebris_1"}) {
        auto* system = make(name, 8, 14);
        DressLadleTrickle(*system);
        debris.ladles.emplace_back(system);
        trickle->ladles[debris.ladles.size() - 1] = engine::Ref<render2d::ParticleSystem>(system);
        ground.ladleParticles.push_back(StartColorOf(system));
    }
    for (const auto& [name, count, size] : {std::tuple{"SmallTapDebris", 16, 26.0f}, std::tuple{"BigTapDebris", 24, 32.0f}}) {
        auto* system = make(name, count, size);
        debris.touches.emplace_back(system);
        ground.smallAndBigTouches.push_back(StartColorOf(system));
    }
    return debris;
}

}  // namespace Korvel::Delvmar
