#include "platform/render2d/ParticleSystem.h"

#include "platform/engine/Time.h"

namespace render2d {

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0.0f;
    ++plays_;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += static_cast<float>(engine::Time::DeltaTime());
    if (!loop && time_ >= duration) playing_ = false;
}

}  // namespace render2d
