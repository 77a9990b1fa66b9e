#pragma once

#include "game/core/drill/PartSteps.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar::Drill {

// The battery picture; swapped together with the engine.
class Battery : public engine::Component {
public:
    engine::Ref<render2d::ParticleSystem> smoke, spark;
    PartAction disconnectionAction, setAction;
    engine::Ref<render2d::Animator> animator;
    engine::Ref<render2d::SkeletonAnimation> battery;

    Battery();
    void Awake() override;

    void SetAnimationsTimeScale(float scale);
    void TapReaction(engine::Color color);
    void SetDetail();
    void DisconnectDetail();
    void SetAllSetUnsetElements(engine::Ref<render2d::ParticleSystem> newSmoke, engine::Ref<render2d::ParticleSystem> newSpark,
                                PartAction onDisconnected, PartAction onSet);

    void SetBattery();
    void EndBatterySet();
    void EndDisconnectionAnimation();
};

}  // namespace Korvel::Delvmar::Drill
