#include "game/world/cave/CaveDebris.h"

#include <string>

#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

StartColorSetter StartColorOf(render2d::ParticleSystem* system) {
    return [ref = engine::Ref<render2d::ParticleSystem>(system)](engine::Color color) {
        if (auto* s = ref.Get()) s->startColor = color;
    };
}

CaveDebris BuildCaveDebris(engine::GameObject* parent, GroundController& ground) {
    auto* root = engine::GameObject::Create("Debris", parent);
    auto make = [root](const std::string& name) {
        auto* system = engine::GameObject::Create(name, root)->AddComponent<render2d::ParticleSystem>();
        system->duration = 0.4f;
        return system;
    };
    CaveDebris debris;
    for (const char* name : {"LadleDebris_0", "LadleDebris_1"}) {
        auto* system = make(name);
        debris.ladles.emplace_back(system);
        ground.ladleParticles.push_back(StartColorOf(system));
    }
    for (const char* name : {"SmallTapDebris", "BigTapDebris"}) {
        auto* system = make(name);
        debris.touches.emplace_back(system);
        ground.smallAndBigTouches.push_back(StartColorOf(system));
    }
    return debris;
}

}  // namespace Korvel::Delvmar
