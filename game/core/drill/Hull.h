/*
 * A hull swap has two halves: SetDetail or DisconnectDetail starts a clip on the part's own
 * animator, and the registered messages later restore the scale or run the stored callback.
 */
#pragma once

#include "game/core/drill/PartSteps.h"
#include "platform/engine/Component.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar::Drill {

// The hull: chosen by the engine level (otherDetailMinLvl..otherDetailMaxLvl, inclusive).
class Hull : public engine::Component {
public:
    PartAction disconnectionAction, setAction;
    engine::Ref<render2d::Animator> animator;
    engine::Ref<render2d::SkeletonAnimation> hull;
    engine::Ref<render2d::SpriteRenderer> middleHull, bottomHull;
    float otherDetailMinLvl = 0.0f;
    float otherDetailMaxLvl = 0.0f;

    Hull();
    void Awake() override;

    void SetAnimationsTimeScale(float scale);
    void TapReaction(engine::Color color);
    void SetDetail();
    void DisconnectDetail();
    // Replaces both callbacks together, so an empty argument clears the one stored before.
    void SetAllSetUnsetElements(PartAction onDisconnected, PartAction onSet);

    void SetNormalScale();
    void EndHullElementsSet();
    void StartNextHullSet();
};

}  // namespace Korvel::Delvmar::Drill
