/*
 * Follows one animated digit from its copy of a template to its end: the copy plays its slide for
 * 0.3 seconds and then destroys itself, while the template must survive.
 */
#include <gtest/gtest.h>

#include "game/core/timers/TimerUnitWithAnimationController.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/Animator.h"
#include "tests/game/core/GameCoreTestSupport.h"

namespace {

using Korvel::Delvmar::TimerUnitWithAnimationController;

using Animator = gametest::GameTest;

TEST_F(Animator, ARollingDigitDestroysItselfWhenSlideDownEnds) {
    auto* tmpl = engine::GameObject::Create("digit");
    tmpl->SetActive(false);
    auto* anim = tmpl->AddComponent<render2d::Animator>();
    anim->AddState(render2d::AnimationClip("Idle", 1.0f, true));  // the default state: SlideDown comes from Play
    anim->AddState(TimerUnitWithAnimationController::SlideDownClip(0.3f));
    tmpl->AddComponent<TimerUnitWithAnimationController>()->anim = anim;

    const engine::Ref<engine::GameObject> digit(engine::Instantiate(tmpl));
    EXPECT_TRUE(digit->GetComponent<render2d::Animator>()->IsInState("SlideDown"));
    // Two frames make 0.2 of the 0.3 seconds, so the digit must still be there.
    Frames(2, 0.1);
    EXPECT_TRUE(digit);
    Frames(1, 0.1);  // reaches 0.3: KillSelf, destroyed at the frame's end
    EXPECT_FALSE(digit);
    // The end of the clip has to reach the copy's own component; acting on the template would
    // leave nothing to copy from.
    EXPECT_TRUE(tmpl->IsAlive());
}

}  // namespace
