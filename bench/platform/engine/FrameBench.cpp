#include <benchmark/benchmark.h>

#include <filesystem>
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
