#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render2d/EnabledRegistry.h"

namespace render2d {

// A particle effect at its object's position. Nothing is simulated: it records its plays and
// the start colour of the particles it would emit; a non-looping effect stops after `duration`
// seconds of scaled time.
class ParticleSystem : public engine::Component {
public:
    engine::Color startColor{1, 1, 1, 1};
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    void Play();
    void Stop();
    bool IsPlaying() const { return playing_; }
    int PlayCount() const { return plays_; }
    float Time() const { return time_; }

    void Awake() override;
    void Update() override;
    void OnEnable() override { EnabledRegistry<ParticleSystem>::Add(this); }
    void OnDisable() override { EnabledRegistry<ParticleSystem>::Remove(this); }
    void OnDestroy() override { EnabledRegistry<ParticleSystem>::Remove(this); }

private:
    bool playing_ = false;
    int plays_ = 0;
    float time_ = 0.0f;
};

}  // namespace render2d
