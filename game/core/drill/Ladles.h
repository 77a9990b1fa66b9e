/*
 * Two skeletons under one object are swapped as a single part: one clip on the object's own
 * animator covers both, SetLadle plays the effects of one side at a time, and the end messages run
 * the stored callbacks.
 */
#pragma once

#include <any>
#include <array>

#include "game/core/drill/PartSteps.h"
#include "platform/engine/Component.h"

namespace Korvel::Delvmar::Drill {

// The two ladles: the passive-income and tap multipliers.
class Ladles : public engine::Component {
public:
    std::array<engine::Ref<render2d::ParticleSystem>, 2> smoke, spark;  // left, right
    PartAction disconnectionAction, setAction;
    engine::Ref<render2d::Animator> animator;
    // Handed in through SetAllSetUnsetElements, while animator is looked up on this object in
    // Awake.
    engine::Ref<render2d::Animator> drillAnimator;
    engine::Ref<render2d::SkeletonAnimation> leftLadle, rightLadle;
    float ladleMultipler = 1.0f;
    float clickResMultiplier = 1.0f;

    Ladles();
    void Awake() override;

    void SetAnimationsTimeScale(float scale);
    void TapReaction(engine::Color color);
    void SetDetail();
    void DisconnectDetail();
    void SetAllSetUnsetElements(std::array<engine::Ref<render2d::ParticleSystem>, 2> newSmoke,
                                std::array<engine::Ref<render2d::ParticleSystem>, 2> newSpark,
                                engine::Ref<render2d::Animator> newDrillAnimator, PartAction onDisconnected, PartAction onSet);

    // Clip steps; the clip's event passes the ladle index (0 left, anything else right).
    void SetLadle(int ladleIndex);
    void EndLadleSet();
    void EndDisconnectionAnimation();

private:
    // Unpacks the message's argument for SetLadle; an argument that holds no int counts as 0.
    void SetLadleMessage(const std::any& arg);
};

}  // namespace Korvel::Delvmar::Drill
