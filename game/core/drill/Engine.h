#pragma once

#include <cstdint>

#include "game/core/drill/PartSteps.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar::Drill {

// The engine; its two numbers are the garage's (the other parts' level cap, adverts per level).
class Engine : public engine::Component {
public:
    engine::Ref<render2d::ParticleSystem> smoke, spark;
    PartAction disconnectionAction, setAction;
    engine::Ref<render2d::Animator> animator;
    engine::Ref<render2d::SkeletonAnimation> engine;
    int32_t maxOtherDetailUpgradeLvl = 0;
    int32_t adsForUpCount = 0;

    Engine();
    void Awake() override;

    void SetAnimationsTimeScale(float scale);
    void TapReaction(engine::Color color);
    void SetDetail();
    void DisconnectDetail();
    void SetAllSetUnsetElements(engine::Ref<render2d::ParticleSystem> newSmoke, engine::Ref<render2d::ParticleSystem> newSpark,
                                PartAction onDisconnected, PartAction onSet);

    void SetEngine();
    void EndEngineSet();
    void EndDisconnectionAnimation();
};

}  // namespace Korvel::Delvmar::Drill
