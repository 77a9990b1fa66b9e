/*
 * Starts a digit's slide on creation and destroys its object when the clip's closing message
 * arrives.
 */
#include "game/core/timers/TimerUnitWithAnimationController.h"

#include "platform/engine/GameObject.h"

namespace Korvel::Delvmar {

void TimerUnitWithAnimationController::Awake() {
    if (!anim) anim = GetComponent<render2d::Animator>();
    if (auto* animator = anim.Get()) animator->Play("SlideDown");
}

void TimerUnitWithAnimationController::KillSelf() { engine::Destroy(GetGameObject()); }

render2d::AnimationClip TimerUnitWithAnimationController::SlideDownClip(float length) {
    render2d::AnimationClip clip("SlideDown", length);
    // The event name must match the message the constructor registers, or the clip's end would not
    // remove the digit.
    clip.At(length, "KillSelf");
    return clip;
}

}  // namespace Korvel::Delvmar
