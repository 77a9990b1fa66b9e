#pragma once

#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/ParticleSystem.h"

namespace Korvel::Delvmar::Drill {

class Drill;

// The look of a part's swap effects, in world units: a part set in puffs up dust, a part taken out
// throws sparks.
void DressSetEffect(render2d::ParticleSystem& system);
void DressOutEffect(render2d::ParticleSystem& system);

// The parts whose swaps burst, in the drill's effect order (Drill::setParticles).
enum class EffectPart { Bit = 0, LeftLadle, RightLadle, Storage, Battery, Engine };
inline constexpr int kEffectParts = 6;

// Where a part's swap bursts, from its part's object, in world units: the places of the parts on the
// mine's drill picture. The hull swaps with the battery and engine on its top, which burst for it.
engine::Vector3 EffectOffset(EffectPart part);
// Where the effects of `part` burst now: its part's place on the drill, which moves with the part
// (the bit rides the lifting container); the drill's root stands in for a missing part.
engine::Vector3 EffectPlace(const Drill& drill, EffectPart part);

// Keeps an effect at its part's place, so a burst starts there whatever the drill does.
class AtPartPlace : public engine::Component {
public:
    engine::Ref<Drill> drill;
    EffectPart part = EffectPart::Bit;
    void Update() override;
};

// Dresses the drill's set-in and take-out effects and keeps each pair at its part's place.
void DressSwapEffects(Drill& drill);

}  // namespace Korvel::Delvmar::Drill
