#pragma once

#include <vector>

#include "game/core/drill/PartSteps.h"
#include "platform/engine/Component.h"
#include "platform/render2d/Mesh.h"
#include "platform/render2d/SpriteRenderer.h"

namespace Korvel::Delvmar::Drill {

// The drill bit: how fast it digs (metres per minute) and its running animation.
class Boer : public engine::Component {
public:
    engine::Ref<render2d::ParticleSystem> smoke, spark;
    PartAction disconnectionAction, setAction;
    engine::Ref<render2d::Animator> ownAnimator;    // plays the set-in and take-out clips
    engine::Ref<render2d::Animator> animator;       // the second animator among the children
    engine::Ref<render2d::Animator> drillAnimator;  // the drill's reaction animator
    // Every renderer among the children (mesh renderers tint their material's "_Color").
    std::vector<engine::Ref<render2d::MeshRenderer>> renderers;
    std::vector<engine::Ref<render2d::SpriteRenderer>> spriteRenderers;
    double drillSpeed = 0.0;
    double visualDrillSpeed = 0.0;
    double offlineDrillSpeed = 0.0;

    Boer();
    void Awake() override;

    void SetAnimationsTimeScale(float scale);
    void TapReaction(engine::Color color);
    void SetDetail();
    void DisconnectDetail();
    void SetAllSetUnsetElements(engine::Ref<render2d::ParticleSystem> newSmoke, engine::Ref<render2d::ParticleSystem> newSpark,
                                engine::Ref<render2d::Animator> newDrillAnimator, PartAction onDisconnected, PartAction onSet);

    // Clip steps.
    void BoerSet();
    void EndBoerSet();
    void EndBoerDisconnection();
};

}  // namespace Korvel::Delvmar::Drill
