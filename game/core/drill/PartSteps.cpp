/*
 * Small steps shared by the drill's parts; each does nothing when its reference or callback is
 * empty, so callers need no checks.
 */
#include "game/core/drill/PartSteps.h"

namespace Korvel::Delvmar::Drill {

void PlayOn(const engine::Ref<render2d::Animator>& animator, std::string_view state) {
    if (auto* a = animator.Get()) a->Play(state, -1, 0.0f);
}

void PlayParticles(const engine::Ref<render2d::ParticleSystem>& system) {
    if (auto* p = system.Get()) p->Play();
}

void SetTimeScale(const engine::Ref<render2d::SkeletonAnimation>& skeleton, float scale) {
    if (auto* s = skeleton.Get()) s->timeScale = scale;
}

void SetColor(const engine::Ref<render2d::SkeletonAnimation>& skeleton, engine::Color color) {
    if (auto* s = skeleton.Get()) s->skeleton.SetColor(color);
}

void RunAction(const PartAction& action) {
    if (!action) return;
    // Assigning to the stored callback during the call would otherwise destroy the function still
    // running.
    auto call = action;
    call();
}

}  // namespace Korvel::Delvmar::Drill
