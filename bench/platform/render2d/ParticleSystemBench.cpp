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

// A frame of N looping systems, each with its pool full in the air, against a bare loop moving the
// same number of particles the same way: a system's frame is its particles' arithmetic, little more.
void BM_ParticleFrameAgainstBareLoop(benchmark::State& state) {
    engine::Engine e(BenchOptions());
    constexpr int kPerSystem = 48;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* ps = engine::GameObject::Create("fx")->AddComponent<render2d::ParticleSystem>();
        ps->loop = true;
        ps->duration = 0.1f;
        ps->burstCount = 16;
        ps->maxParticles = kPerSystem;
        ps->startLifetime = {1e6f, 1e6f};  // none die: every frame moves a full pool
        ps->gravity = 9.8f;
        ps->Play();
    }
    for (int i = 0; i < 30; ++i) e.Tick(1.0 / 60.0);
    std::vector<render2d::ParticleSystem::Particle> bare(static_cast<size_t>(state.range(0)) * kPerSystem);
    const float dt = 1.0f / 60.0f, g = -9.8f;
    benchsupport::CompareToFloor(
        state, 3.0,
        [&] {
            for (auto& p : bare) {
                p.age += dt;
                p.position.x += p.velocity.x * dt;
                p.position.y += p.velocity.y * dt + 0.5f * g * dt * dt;
                p.velocity.y += g * dt;
            }
            std::erase_if(bare, [](const auto& p) { return p.age >= p.lifetime + 1e9f; });
            benchmark::DoNotOptimize(bare.data());
        },
        [&] { e.Tick(1.0 / 60.0); });
    state.counters["particles"] = static_cast<double>(state.range(0) * kPerSystem);
}
BENCHMARK(BM_ParticleFrameAgainstBareLoop)->Apply(benchsupport::Comparison)->Arg(20)->Arg(500);

}  // namespace
