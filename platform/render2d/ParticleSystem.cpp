#include "platform/render2d/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"

namespace render2d {

namespace {

constexpr int kPoolLimit = 4096;  // a setting gone wild does not take the memory

}  // namespace

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0.0f;
    sinceBurst_ = 0.0f;
    ++plays_;
    Emit();
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

engine::Color ParticleSystem::ColorOf(const Particle& p) const {
    engine::Color c = startColor;
    const float left = p.lifetime > 0 ? 1.0f - p.age / p.lifetime : 0.0f;
    c.a *= std::clamp(left, 0.0f, 1.0f);
    return c;
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

float ParticleSystem::Next(engine::Vector2 range) {
    // splitmix64: small, fast and the same on every machine.
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    const float unit = static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
    return range.x + (range.y - range.x) * unit;
}

void ParticleSystem::Emit() {
    if (!seeded_ || seededWith_ != randomSeed) {
        state_ = randomSeed;
        seededWith_ = randomSeed;
        seeded_ = true;
    }
    const auto pool = static_cast<size_t>(std::clamp(maxParticles, 0, kPoolLimit));
    // The whole pool at once: later bursts and frames take no memory.
    if (particles_.capacity() < pool) particles_.reserve(pool);
    const engine::Vector3 at = GetGameObject()->Position();
    const float toRadians = std::numbers::pi_v<float> / 180.0f;
    for (int i = 0; i < burstCount && particles_.size() < pool; ++i) {
        Particle p;
        p.position = {at.x, at.y};
        const float angle = (direction + spreadAngle * (Next({0.0f, 1.0f}) - 0.5f)) * toRadians;
        const float speed = Next(startSpeed);
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.lifetime = Next(startLifetime);
        p.size = Next(startSize);
        if (!(p.lifetime > 0)) continue;
        particles_.push_back(p);
    }
}

void ParticleSystem::Update() {
    const auto dt = static_cast<float>(engine::Time::DeltaTime());
    // Constant pull: the step is exact for any frame length.
    const float g = -gravity;
    for (Particle& p : particles_) {
        p.age += dt;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt + 0.5f * g * dt * dt;
        p.velocity.y += g * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!playing_) return;
    time_ += dt;
    sinceBurst_ += dt;
    if (loop) {
        if (duration > 0 && sinceBurst_ >= duration) {
            sinceBurst_ = std::fmod(sinceBurst_, duration);
            Emit();
        }
    } else if (time_ >= duration) {
        playing_ = false;
    }
}

}  // namespace render2d
