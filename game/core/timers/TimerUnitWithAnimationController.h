#pragma once

#include "platform/engine/Component.h"
#include "platform/render2d/Animator.h"

namespace Korvel::Delvmar {

// One rolling digit of the depth counter: plays "SlideDown" when created and is gone when that
// clip's end event sends "KillSelf".
class TimerUnitWithAnimationController : public engine::Component {
public:
    engine::Ref<render2d::Animator> anim;  // set in the template; else the object's own animator

    TimerUnitWithAnimationController() { RegisterMessage("KillSelf", &TimerUnitWithAnimationController::KillSelf); }

    void Awake() override;
    // Destroys the digit's object (at the end of the frame).
    void KillSelf();

    // A "SlideDown" clip of the given length whose end sends "KillSelf", for the digit's template.
    static render2d::AnimationClip SlideDownClip(float length);
};

}  // namespace Korvel::Delvmar
