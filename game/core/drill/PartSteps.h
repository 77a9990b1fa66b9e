#pragma once

#include <functional>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/render2d/Animator.h"
#include "platform/render2d/ParticleSystem.h"
#include "platform/render2d/SkeletonAnimation.h"

namespace Korvel::Delvmar::Drill {

// What every part's set-in and take-out do; the parts share these steps, and only the engine and
// the battery, alike but for their names, share a base (SkeletonSwapPart.h).
using PartAction = std::function<void()>;

// The clips every part object's own animator plays.
inline constexpr std::string_view kSetClip = "HullSet";
inline constexpr std::string_view kMakeOutClip = "HullMakeOut";

void PlayOn(const engine::Ref<render2d::Animator>& animator, std::string_view state);
void PlayParticles(const engine::Ref<render2d::ParticleSystem>& system);
void SetTimeScale(const engine::Ref<render2d::SkeletonAnimation>& skeleton, float scale);
void SetColor(const engine::Ref<render2d::SkeletonAnimation>& skeleton, engine::Color color);
// Runs the callback when set. A copy runs, so the callback may replace itself.
void RunAction(const PartAction& action);

}  // namespace Korvel::Delvmar::Drill
