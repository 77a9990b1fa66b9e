/*
 * A part drawn by a single sprite, swapped by clips on its own animator. The set step shakes the
 * drill and plays smoke and spark, and the two end steps hand control back through the stored
 * callbacks.
 */
#pragma once

#include "game/core/drill/PartSteps.h"
#include "platform/engine/Component.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar::Drill {

// The storage tank picture; its capacity is the storage controller's, by the announced level.
class Storage : public engine::Component {
public:
    engine::Ref<render2d::ParticleSystem> smoke, spark;
    PartAction disconnectionAction, setAction;
    engine::Ref<render2d::Animator> animator;
    engine::Ref<render2d::Animator> drillAnimator;
    engine::Ref<render2d::SpriteRenderer> spriteRenderer;

    Storage();
    void Awake() override;

    void TapReaction(engine::Color color);
    void SetDetail();
    void DisconnectDetail();
    // Call it before SetDetail or DisconnectDetail, since the clip's messages use whatever
    // references and callbacks are stored when they arrive.
    void SetAllSetUnsetElements(engine::Ref<render2d::ParticleSystem> newSmoke, engine::Ref<render2d::ParticleSystem> newSpark,
                                engine::Ref<render2d::Animator> newDrillAnimator, PartAction onDisconnected, PartAction onSet);

    void SetStorage();
    void EndStorageSet();
    void EndDisconnectionAnimation();
};

}  // namespace Korvel::Delvmar::Drill
