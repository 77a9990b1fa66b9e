#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "bench/support/Floor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render2d/ParticleSystem.h"

namespace {

engine::EngineOptions BenchOptions() {
    engine::EngineOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-particles";
    return o;
}

// A frame of N looping systems, each with its pool full in the air, against the plainest code
// doing the same work: N pools of as many particles, each moved and its dead ones dropped.
// A system's frame is its particles' arithmetic and the engine's dispatch, little more.
void BM_ParticleFrameAgainstBareLoop(benchmark::State& state) {
    engine::Engine e(BenchOptions());
    constexpr int kPerSystem = 48;
    constexpr float kLifetime = 1e6f;  // none die: every frame moves a full pool
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* ps = engine::GameObject::Create("fx")->AddComponent<render2d::ParticleSystem>();
        ps->loop = true;
        ps->duration = 0.1f;
        ps->burstCount = 16;
        ps->maxParticles = kPerSystem;
        ps->startLifetime = {kLifetime, kLifetime};
        ps->gravity = 9.8f;
        ps->Play();
    }
    for (int i = 0; i < 30; ++i) e.Tick(1.0 / 60.0);
    render2d::ParticleSystem::Particle start;
    start.lifetime = kLifetime;
    start.velocity = {0.5f, 2.0f};
    std::vector<std::vector<render2d::ParticleSystem::Particle>> pools(static_cast<size_t>(state.range(0)),
                                                                        std::vector(kPerSystem, start));
    benchsupport::CompareToFloor(
        state, 2.0,
        [&] {
            // Locals, as the system's own: a captured reference could alias the particles and be
            // read again after every store.
            const float dt = 1.0f / 60.0f, g = -9.8f;
            for (auto& pool : pools) {
                // Moving first lets the moves run in vector lanes; the scan for the dead is a read.
                for (auto& p : pool) {
                    p.age += dt;
                    p.position.x += p.velocity.x * dt;
                    p.position.y += p.velocity.y * dt + 0.5f * g * dt * dt;
                    p.velocity.y += g * dt;
                }
                std::erase_if(pool, [](const auto& p) { return p.age >= p.lifetime; });
            }
            benchmark::DoNotOptimize(pools.data());
        },
        [&] { e.Tick(1.0 / 60.0); });
    state.counters["particles"] = static_cast<double>(state.range(0) * kPerSystem);
}
BENCHMARK(BM_ParticleFrameAgainstBareLoop)->Apply(benchsupport::Comparison)->Arg(20)->Arg(500);

}  // namespace
