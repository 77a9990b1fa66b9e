#pragma once

#include "platform/render2d/ParticleSystem.h"

namespace Korvel::Delvmar::Drill {

// The look of a part's swap effects, in world units: a part set in puffs up dust, a part taken out
// throws sparks.
void DressSetEffect(render2d::ParticleSystem& system);
void DressOutEffect(render2d::ParticleSystem& system);

}  // namespace Korvel::Delvmar::Drill
