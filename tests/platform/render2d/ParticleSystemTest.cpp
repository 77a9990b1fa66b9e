/*
 * Checks the particle system's bursts, motion, fading, pool and repeatability by reading the live
 * particles back after Play and after engine ticks. Play throws the first burst at once, so counts
 * can be checked before a tick; ticks then move the particles, age them and remove them. Settings
 * are plain fields filled in before Play. The motion tests use ranges with equal ends, which
 * leaves exact values to compare with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Time.h"
#include "platform/render2d/ParticleSystem.h"

namespace {

using render2d::ParticleSystem;

// Nothing here frees the object; each test builds its Engine first and then calls this.
ParticleSystem* At(float x, float y) {
    auto* go = engine::GameObject::Create("fx");
    go->SetPosition({x, y, 0});
    return go->AddComponent<ParticleSystem>();
}

// One particle thrown right at 2 units/s, falling at 4 units/s^2, living 1 s.
ParticleSystem* Thrower(float x, float y) {
    // With both ends of each range equal and no spread, chance plays no part: t seconds after Play
    // the particle is at x + 2t, y - 2t², with alpha 0.8 (1 - t).
    auto* ps = At(x, y);
    ps->burstCount = 1;
    ps->direction = 0;
    ps->spreadAngle = 0;
    ps->startSpeed = {2, 2};
    ps->gravity = 4;
    ps->startLifetime = {1, 1};
    ps->startColor = {1, 0.5f, 0, 0.8f};
    return ps;
}

TEST(ParticleSystem, ABurstLeavesTheObjectWithinItsSpeedsAndCone) {
    engine::Engine engine;
    auto* ps = At(3, -2);
    ps->burstCount = 40;
    ps->direction = 90;
    ps->spreadAngle = 60;
    ps->startSpeed = {1, 2};
    ps->startSize = {0.1f, 0.3f};
    ps->Play();
    ASSERT_EQ(ps->ParticleCount(), 40);
    // Both start outside the 1..2 range of speeds, on the wrong side, so the first particle
    // replaces them.
    float lowest = 10, highest = 0;
    for (const auto& p : ps->Particles()) {
        EXPECT_FLOAT_EQ(p.position.x, 3);
        EXPECT_FLOAT_EQ(p.position.y, -2);
        const float speed = std::hypot(p.velocity.x, p.velocity.y);
        EXPECT_GE(speed, 1 - 1e-5f);
        EXPECT_LE(speed, 2 + 1e-5f);
        // The spread is the full width of the cone: 60 degrees around 90 is 30 to each side, hence
        // 60 to 120.
        const float degrees = std::atan2(p.velocity.y, p.velocity.x) * 180 / std::numbers::pi_v<float>;
        EXPECT_GE(degrees, 60 - 1e-3f);
        EXPECT_LE(degrees, 120 + 1e-3f);
        EXPECT_GE(p.size, 0.1f);
        EXPECT_LE(p.size, 0.3f);
        lowest = std::min(lowest, speed), highest = std::max(highest, speed);
    }
    EXPECT_LT(lowest, 1.2f) << "the speeds spread over their range";
    EXPECT_GT(highest, 1.8f);
}

TEST(ParticleSystem, TheSameSeedThrowsTheSameParticlesAndAnotherSeedOthers) {
    engine::Engine engine;
    auto* a = At(0, 0);
    auto* b = At(0, 0);
    auto* c = At(0, 0);
    // The seed is the one setting that differs; a and b keep the default and must match to the
    // last bit, so the comparison has no tolerance.
    c->randomSeed = 7;
    for (auto* ps : {a, b, c}) ps->Play();
    ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
    bool differs = false;
    for (int i = 0; i < a->ParticleCount(); ++i) {
        EXPECT_EQ(a->Particles()[i].velocity.x, b->Particles()[i].velocity.x);
        EXPECT_EQ(a->Particles()[i].velocity.y, b->Particles()[i].velocity.y);
        differs = differs || a->Particles()[i].velocity.x != c->Particles()[i].velocity.x;
    }
    EXPECT_TRUE(differs);
}

TEST(ParticleSystem, ParticlesFallUnderGravityFadeAndEndWhateverTheFrameLengths) {
    engine::Engine engine;
    auto* ps = Thrower(1, 1);
    ps->Play();
    ps->GetGameObject()->SetPosition({50, 50, 0});  // thrown particles stay in the world
    // The steps are uneven on purpose, and elapsed is their running sum. Position must not depend
    // on how time is cut up: after the first 0.1 s the exact y is 0.98, while adding gravity to
    // the velocity and then moving would give 0.96, far outside the 1e-4 allowed.
    const struct {
        double step;
        float elapsed;
    } frames[] = {{0.1, 0.1f}, {0.15, 0.25f}, {0.25, 0.5f}, {0.05, 0.55f}, {0.2, 0.75f}};
    for (const auto& f : frames) {
        engine.Tick(f.step);
        ASSERT_EQ(ps->ParticleCount(), 1) << f.elapsed;
        const auto& p = ps->Particles()[0];
        const float t = f.elapsed;
        EXPECT_NEAR(p.position.x, 1 + 2 * t, 1e-4f) << t;
        EXPECT_NEAR(p.position.y, 1 - 0.5f * 4 * t * t, 1e-4f) << t;
        EXPECT_NEAR(ps->ColorOf(p).a, 0.8f * (1 - t), 1e-4f) << t;
        EXPECT_FLOAT_EQ(ps->ColorOf(p).r, 1);
    }
    // This brings the total to 0.75 + 0.25 = 1 s, the whole lifetime.
    engine.Tick(0.25);
    EXPECT_EQ(ps->ParticleCount(), 0) << "gone at the end of its lifetime";
}

TEST(ParticleSystem, StoppingKeepsTheParticlesInTheAirClearingRemovesThem) {
    engine::Engine engine;
    auto* ps = Thrower(0, 0);
    ps->duration = 0.2f;
    ps->Play();
    // 0.3 s is past the 0.2 s duration but well inside the 1 s lifetime, so throwing has ended
    // while the particle flies on.
    engine.Tick(0.3);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 1) << "a shot's particles outlive its duration";
    // Playing again adds to what is in the air: one old particle and one new make the 2 that Stop
    // must leave alone.
    ps->Play();
    ps->Stop();
    EXPECT_EQ(ps->ParticleCount(), 2);
    ps->Clear();
    EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST(ParticleSystem, ParticlesRunOnScaledTime) {
    engine::Engine engine;
    auto* ps = Thrower(0, 0);
    ps->Play();
    engine::Time::SetTimeScale(0.5);
    engine.Tick(0.4);
    // 0.4 s at half speed is 0.2 s of particle time, and 2 units/s over that is 0.4.
    EXPECT_NEAR(ps->Particles()[0].position.x, 0.4f, 1e-4f);
    engine::Time::SetTimeScale(0);
    engine.Tick(0.4);
    EXPECT_NEAR(ps->Particles()[0].position.x, 0.4f, 1e-4f);
    // The scale is set through a static call, not on this engine object, so it is put back to 1
    // instead of being left at 0.
    engine::Time::SetTimeScale(1);
}

TEST(ParticleSystem, ALoopThrowsABurstEachDurationIntoAPoolThatNeverGrows) {
    engine::Engine engine;
    auto* ps = At(0, 0);
    ps->loop = true;
    ps->duration = 0.25f;
    ps->burstCount = 10;
    ps->maxParticles = 25;
    ps->startLifetime = {0.6f, 0.6f};
    ps->Play();
    // The address and capacity are taken after Play, once the pool has its room; from here on any
    // reallocation would change them.
    const auto* storage = ps->Particles().data();
    const size_t capacity = ps->Particles().capacity();
    EXPECT_GE(capacity, 25u);
    // The pool holds 25, so 100 and 0 are replaced on the first frame.
    int fewest = 100, most = 0;
    for (int frame = 0; frame < 240; ++frame) {
        engine.Tick(1.0 / 60.0);
        fewest = std::min(fewest, ps->ParticleCount()), most = std::max(most, ps->ParticleCount());
        ASSERT_EQ(ps->Particles().data(), storage) << "frame " << frame << " moved the pool";
    }
    // A burst every quarter second living 0.6 s: never empty, and at times three bursts in the
    // air, cut to the pool's 25.
    EXPECT_GE(fewest, 10);
    // Bursts at 0, 0.25 and 0.5 s overlap until the first dies at 0.6 s. That asks for 30, so the
    // third burst gets only the 5 places left.
    EXPECT_EQ(most, 25);
    EXPECT_EQ(ps->Particles().capacity(), capacity);
}

TEST(ParticleSystem, OddSettingsThrowABoundedBurst) {
    engine::Engine engine;
    // The expected count is the smaller of burst and pool, with the pool held between 0 and 4096,
    // and 0 when the lifetime is not above zero. A burst of 5000 into a pool of 1000000 therefore
    // gives 4096.
    const struct {
        const char* what;
        int burst, pool;
        float lifetime;
        int expected;
    } cases[] = {
        {"a burst past the pool", 30, 20, 1, 20},
        {"a pool gone wild is capped", 5000, 1000000, 1, 4096},
        {"no pool", 10, -3, 1, 0},
        {"no burst", -5, 20, 1, 0},
        {"a lifetime of zero throws nothing", 10, 20, 0, 0},
        {"a negative lifetime throws nothing", 10, 20, -1, 0},
    };
    for (const auto& c : cases) {
        auto* ps = At(0, 0);
        ps->burstCount = c.burst;
        ps->maxParticles = c.pool;
        ps->startLifetime = {c.lifetime, c.lifetime};
        ps->Play();
        EXPECT_EQ(ps->ParticleCount(), c.expected) << c.what;
        EXPECT_LE(ps->Particles().capacity(), 4096u) << c.what;
        engine.Tick(0.1);  // and a frame of them is fine
    }
}

}  // namespace
