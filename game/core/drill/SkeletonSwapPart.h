#pragma once

#include "game/core/drill/PartSteps.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar::Drill {

// A part drawn by one skeleton that is set in with a smoke and a spark: the engine and the
// battery, which differ only in their names and in the engine's garage numbers.
class SkeletonSwapPart : public engine::Component {
public:
    engine::Ref<render2d::ParticleSystem> smoke, spark;
    PartAction disconnectionAction, setAction;
    engine::Ref<render2d::Animator> animator;

    void Awake() override;

    void SetAnimationsTimeScale(float scale);
    void TapReaction(engine::Color color);
    void SetDetail();
    void DisconnectDetail();
    void SetAllSetUnsetElements(engine::Ref<render2d::ParticleSystem> newSmoke, engine::Ref<render2d::ParticleSystem> newSpark,
                                PartAction onDisconnected, PartAction onSet);
    void EndDisconnectionAnimation();

protected:
    // Registers the part's set-in messages under its own names.
    template <class Part>
    void RegisterSetMessages(const char* set, void (Part::*onSet)(), const char* endSet, void (Part::*onEndSet)()) {
        RegisterMessage(set, onSet);
        RegisterMessage(endSet, onEndSet);
        RegisterMessage("EndDisconnectionAnimation", &SkeletonSwapPart::EndDisconnectionAnimation);
    }
    // The skeleton that draws the part (the first in its children, found on Awake).
    virtual engine::Ref<render2d::SkeletonAnimation>& Skeleton() = 0;
    void PlaySetEffects();
    void EndSet();
};

}  // namespace Korvel::Delvmar::Drill
