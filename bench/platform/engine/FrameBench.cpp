#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

struct Spin : engine::Component {
    void Update() override { GetGameObject()->SetLocalRotationZ(GetGameObject()->LocalRotationZ() + 1.0f); }
};
struct Idle : engine::Component {};
struct Late : engine::Component {
    int n = 0;
    void LateUpdate() override { ++n; }
};

engine::EngineOptions BenchOptions() {
    engine::EngineOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-engine";
    return o;
}

// One frame with N objects of three components each.
void BM_Frame(benchmark::State& state) {
    engine::Engine e(BenchOptions());
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* o = engine::GameObject::Create("o");
        o->AddComponent<Spin>();
        o->AddComponent<Idle>();
        o->AddComponent<Late>();
    }
    e.Tick(1.0 / 60.0);
    for (auto _ : state) e.Tick(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0) * 3);
}
BENCHMARK(BM_Frame)->Arg(100)->Arg(10000);

struct CountA : engine::Component {
    int n = 0;
    void Update() override { ++n; }
};
struct CountB : engine::Component {
    int n = 0;
    void Update() override { n += 2; }
};

// A frame of N objects with two components overriding Update only, against a bare loop making the
// same virtual calls on the same components: the engine's cost per object is a small constant.
void BM_FrameAgainstBareLoop(benchmark::State& state) {
    engine::Engine e(BenchOptions());
    std::vector<engine::Component*> components;
    for (int64_t i = 0; i < state.range(0); ++i) {
        auto* o = engine::GameObject::Create("o");
        components.push_back(o->AddComponent<CountA>());
        components.push_back(o->AddComponent<CountB>());
    }
    e.Tick(1.0 / 60.0);
    benchsupport::CompareToFloor(
        state, 2.0,
        [&] {
            for (engine::Component* c : components) c->Update();
        },
        [&] { e.Tick(1.0 / 60.0); });
    state.counters["objects"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_FrameAgainstBareLoop)->Apply(benchsupport::Comparison)->Arg(200)->Arg(10000);

// A headless frame where most stepped components are not live, as in the game (hidden windows and
// screens, pooled pieces, disabled parts: 161 live of 1,786): the engine walks only the live ones,
// so a frame costs about what the plainest loop over them does. Args: live, all components. The
// second shape is the mine's busy frame (400 stones and 380 loot in flight), which must also stay
// under a millisecond.
void BM_FrameOfFewLiveAgainstLiveLoop(benchmark::State& state) {
    engine::Engine e(BenchOptions());
    const int64_t live = state.range(0), all = state.range(1);
    std::vector<engine::Component*> moving;
    for (int64_t i = 0; i < live; ++i) moving.push_back(engine::GameObject::Create("live")->AddComponent<Spin>());
    // The rest, half disabled and half on objects under inactive parents, interleaved with the live
    // ones in creation order the way screens and pools are.
    engine::GameObject* hidden = nullptr;
    for (int64_t i = live; i < all; ++i) {
        if (i % 2 == 0) {
            engine::GameObject::Create("off")->AddComponent<Spin>()->SetEnabled(false);
            continue;
        }
        if (hidden == nullptr || i % 20 == 1) {
            hidden = engine::GameObject::Create("hidden");
            hidden->SetActive(false);
        }
        engine::GameObject::Create("pooled", hidden)->AddComponent<Late>();
    }
    e.Tick(1.0 / 60.0);
    e.Tick(1.0 / 60.0);
    // The walk's own test and call per live component, and the frame's fixed work (its phases,
    // routines, clocks), come on top of the steps: 2.3 to 2.7 for 161 of 1,786 and 1.9 to 2.2 for
    // 780 of 2,400 on a loaded machine (2.0 with every component live). Walking every component,
    // live or not, made them 9.3 and 3.9.
    constexpr double kLimit = 3.0;
    benchsupport::CompareToFloor(
        state, kLimit,
        [&] {
            for (engine::Component* c : moving) c->Update();
        },
        [&] { e.Tick(1.0 / 60.0); });
    state.counters["live"] = static_cast<double>(live);
    state.counters["components"] = static_cast<double>(all);
    constexpr double kFrameBudget = 1e-3;
    if (benchsupport::kChecks && state.counters["subject_ns"] > kFrameBudget * 1e9)
        benchsupport::Fail(state, "a headless frame takes " + std::to_string(state.counters["subject_ns"] / 1e3) + " us");
}
BENCHMARK(BM_FrameOfFewLiveAgainstLiveLoop)->Apply(benchsupport::Comparison)->Args({161, 1786})->Args({780, 2400});

// Copying a template of a root and ten children with references.
void BM_Instantiate(benchmark::State& state) {
    engine::Engine e(BenchOptions());
    auto* tmpl = engine::GameObject::Create("t");
    tmpl->SetActive(false);
    for (int i = 0; i < 10; ++i) engine::GameObject::Create("c", tmpl)->AddComponent<Late>();
    tmpl->AddComponent<Spin>();
    for (auto _ : state) {
        auto* copy = engine::Instantiate(tmpl);
        engine::DestroyImmediate(copy);
    }
}
BENCHMARK(BM_Instantiate);

}  // namespace
