#pragma once

#include <vector>

#include "game/world/cave/GroundController.h"
#include "game/world/cave/LadleTrickle.h"
#include "platform/render2d/ParticleSystem.h"

namespace Korvel::Delvmar {

// The debris the rock throws: two systems at the drill's ladles (a trickle while it digs) and one
// per beam kind for taps (small, big). Each takes the location's stone colour through the ground controller.
struct CaveDebris {
    std::vector<engine::Ref<render2d::ParticleSystem>> ladles;
    std::vector<engine::Ref<render2d::ParticleSystem>> touches;
    engine::Ref<LadleTrickle> trickle;  // plays the ladles' debris while the drill digs
};

// Makes the debris systems under `parent` and hands their start colours to `ground`.
CaveDebris BuildCaveDebris(engine::GameObject* parent, GroundController& ground);

// A setter of the start colour that outlives neither the system nor its scene object.
StartColorSetter StartColorOf(render2d::ParticleSystem* system);

}  // namespace Korvel::Delvmar
