#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/render2d/EnabledRegistry.h"
#include "platform/ui/Graphics.h"

namespace render2d {

// A particle effect at its object's position. Each `Play` throws a burst of particles into the
// world (they stay where they were thrown, not with the object), which fly on scaled time under
// gravity and fade from the start colour to transparent over their lifetime. A non-looping effect
// stops emitting after `duration` seconds; a looping one throws a new burst every `duration`.
// Particles already in the air live out their lifetime either way.
class ParticleSystem : public engine::Component {
public:
    engine::Color startColor{1, 1, 1, 1};
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    int burstCount = 12;
    int maxParticles = 64;                    // the pool; bursts past it drop their extra particles
    engine::Vector2 startLifetime{0.6f, 0.6f};  // seconds, min and max
    engine::Vector2 startSpeed{0.5f, 1.5f};     // world units per second, min and max
    float direction = 90.0f;                  // degrees from +x, counter-clockwise: 90 throws up
    float spreadAngle = 360.0f;               // degrees, the whole cone around `direction`
    float gravity = 0.0f;                     // world units per second squared, pulling down
    engine::Vector2 startSize{0.1f, 0.1f};      // world units, min and max
    ui::SpritePtr sprite;                     // null: plain squares of the colour
    int sortingLayer = 0;
    int sortingOrder = 0;
    uint64_t randomSeed = 1;                  // same seed, same particles

    struct Particle {
        engine::Vector2 position;
        engine::Vector2 velocity;
        float age = 0.0f;
        float lifetime = 1.0f;
        float size = 0.1f;
    };

    void Play();
    void Stop();     // stops emitting; the particles in the air live on
    void Clear();    // removes the particles in the air
    bool IsPlaying() const { return playing_; }
    int PlayCount() const { return plays_; }
    float Time() const { return time_; }

    const std::vector<Particle>& Particles() const { return particles_; }
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // A particle's colour now: the start colour, its alpha fading linearly with age.
    engine::Color ColorOf(const Particle& p) const;

    void Awake() override;
    void Update() override;
    void OnEnable() override { EnabledRegistry<ParticleSystem>::Add(this); }
    void OnDisable() override { EnabledRegistry<ParticleSystem>::Remove(this); }
    void OnDestroy() override { EnabledRegistry<ParticleSystem>::Remove(this); }

private:
    void Emit();
    float Next(engine::Vector2 range);  // uniform in [min, max]

    bool playing_ = false;
    int plays_ = 0;
    float time_ = 0.0f;
    float sinceBurst_ = 0.0f;
    std::vector<Particle> particles_;
    uint64_t state_ = 0;
    uint64_t seededWith_ = 0;
    bool seeded_ = false;
};

}  // namespace render2d
