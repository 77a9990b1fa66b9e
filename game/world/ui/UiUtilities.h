#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render2d/Animator.h"
#include "platform/render2d/Camera.h"
#include "platform/ui/RectTransform.h"

namespace Korvel::Delvmar {

// Keeps a UI element over a cave object: the element goes to the main camera's screen point of
// the target's local position (the targets sit at the scene's top level) plus the offsets; a
// beam's element is centred across the screen instead.
class UIElementPosKeeper : public engine::Component {
public:
    bool isBeam = false;
    engine::Ref<engine::GameObject> target;
    float XOffset = 0.0f;
    float YOffset = 0.0f;

    void Start() override;
    void Update() override;

private:
    engine::Ref<render2d::Camera> _mainCamera;
};

// Keeps a cave object under a UI rectangle: each frame it goes to the camera's world point for
// the rectangle's screen position, at depth 0.
class UnderUITargeter : public engine::Component {
public:
    engine::Ref<render2d::Camera> cam;
    engine::Ref<ui::RectTransform> targetTransform;
    engine::Vector2 screenToWorldPosition;

    void Update() override;
};

// Every time its object becomes active, the animator beside it gets the trigger "PickUp".
class StartAnimationWhenActive : public engine::Component {
public:
    static constexpr const char* kTrigger = "PickUp";
    void OnEnable() override;
};

// Attached to an animator's state: entering it destroys the animator's object after the
// state's length.
class DestroyAfterEnd : public render2d::StateMachineBehaviour {
public:
    void OnStateEnter(render2d::Animator& animator, const render2d::AnimatorStateInfo& state, int layer) override;
};

// Tags every control under root (buttons, toggles, sliders) and the graphics inside it
// "UnpermeableUI": a touch that begins on one plays the tap sound and does not reach the cave.
// Objects tagged already keep their tag. Returns how many objects were tagged.
int TagUnpermeableUI(engine::GameObject* root);

}  // namespace Korvel::Delvmar
