#include "game/core/drill/DrillEffects.h"

namespace Korvel::Delvmar::Drill {

namespace {

// Over the drill's pictures (orders 10 and 11).
constexpr int kEffectsOrder = 20;

}  // namespace

void DressSetEffect(render2d::ParticleSystem& s) {
    s.duration = 0.5f;
    s.startColor = {0.85f, 0.82f, 0.78f, 0.85f};
    s.burstCount = 16;
    s.maxParticles = 48;
    s.startLifetime = {0.6f, 1.0f};
    s.startSpeed = {60, 240};
    s.spreadAngle = 360;
    s.gravity = -120;  // dust drifts up
    s.startSize = {20, 40};
    s.sortingOrder = kEffectsOrder;
}

void DressOutEffect(render2d::ParticleSystem& s) {
    s.duration = 0.4f;
    s.startColor = {1.0f, 0.78f, 0.25f, 1};
    s.burstCount = 20;
    s.maxParticles = 60;
    s.startLifetime = {0.3f, 0.6f};
    s.startSpeed = {300, 750};
    s.spreadAngle = 300;
    s.gravity = 1800;
    s.startSize = {8, 14};
    s.sortingOrder = kEffectsOrder;
}

}  // namespace Korvel::Delvmar::Drill
