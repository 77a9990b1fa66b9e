#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "bench/support/Floor.h"
#include "game/core/drop/Loot.h"
#include "game/core/loop/GameController.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using namespace Korvel::Delvmar;

constexpr double kDt = 1.0 / 60.0;
constexpr int kObjects = 500;
constexpr int kFramesPerSample = 20;
constexpr int kRounds = 24;

// A component that is stepped every frame and does next to nothing.
struct Idle : engine::Component {
    int frames = 0;
    void Update() override { ++frames; }
};

engine::EngineOptions BenchOptions() {
    engine::EngineOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-loot";
    return o;
}

void BuildFloor() {
    for (int i = 0; i < kObjects; ++i) engine::GameObject::Create("idle")->AddComponent<Idle>();
}

// 500 resources scrolling with a running cave, far below the height where they go.
void BuildSubject() {
    auto* loopObject = engine::GameObject::Create("GameController");
    loopObject->SetActive(false);
    auto* loop = loopObject->AddComponent<GameController>();
    loop->caveSpeed = 90.0f;
    auto* spawner = engine::GameObject::Create("Spawner");
    for (int i = 0; i < kObjects; ++i) {
        auto* res = engine::GameObject::Create("res", spawner);
        res->SetTag("Resource");
        res->SetLocalPosition({static_cast<float>(i % 50), static_cast<float>(i / 50), 1.0f});
        auto* loot = res->AddComponent<Drop::Loot>();
        loot->gameController = loop;
        loot->yDestroyPos = 1e9f;
    }
}

// The bare moves of the same frame: 500 positions scrolled at the loop's speed, each height checked
// against the one where it goes.
struct BareLoot {
    std::vector<engine::Vector3> positions;
    float caveSpeed = 90.0f, yDestroy = 1e9f;
    size_t gone = 0;
    BareLoot() {
        for (int i = 0; i < kObjects; ++i) positions.push_back({static_cast<float>(i % 50), static_cast<float>(i / 50), 1.0f});
    }
    void Frame() {
        const float step = static_cast<float>(kDt) * caveSpeed;
        for (auto& p : positions) {
            p.y += step;
            gone += !(p.y <= yDestroy);
        }
        benchmark::DoNotOptimize(positions.data());
    }
};

double FastestBareFrame(BareLoot& bare) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerSample; ++i) bare.Frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / kFramesPerSample;
}

double FastestFrame(const std::function<void()>& build) {
    engine::Engine e(BenchOptions());
    build();
    for (int i = 0; i < 2; ++i) e.Tick(kDt);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerSample; ++i) e.Tick(kDt);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / kFramesPerSample;
}

// A frame of 500 scrolling loot objects against a frame of 500 idle components. One engine exists
// at a time, so the sides alternate by rounds on fresh engines and the fastest frames count.
void BM_LootFrameAgainstIdleComponents(benchmark::State& state) {
    double floor = std::numeric_limits<double>::infinity();
    double subject = floor, bareFloor = floor;
    BareLoot bare;
    const int rounds = benchsupport::kChecks ? kRounds : 1;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            floor = std::min(floor, FastestFrame(BuildFloor));
            bareFloor = std::min(bareFloor, FastestBareFrame(bare));
            subject = std::min(subject, FastestFrame(BuildSubject));
        }
        state.SetIterationTime(subject);
    }
    // Each loot reads its loop controller and writes its object's position every frame, which an
    // idle component never does; the engine steps the neighbouring loot in one loop with the step
    // inlined, where each idle component costs a virtual call. 1.2 to 1.7 here on a machine
    // loaded by other work (about 3.2 us against 2.2 us); before the loop, 1.9 to 2.2. The figure
    // moves with where the loop lands in the program: the same code 16 bytes apart measured 1.25
    // and 1.5.
    constexpr double kLimit = 2.0;
    const double ratio = subject / floor;
    state.counters["floor_ns"] = floor * 1e9;
    state.counters["subject_ns"] = subject * 1e9;
    state.counters["ratio"] = ratio;
    state.counters["limit"] = kLimit;
    // Against the bare moves the engine's own frame shows: reaching each object, its step and its
    // transform write, and the frame's fixed work.
    constexpr double kBareLimit = 25.0;
    const double bareRatio = subject / bareFloor;
    state.counters["bare_ns"] = bareFloor * 1e9;
    state.counters["bare_ratio"] = bareRatio;
    state.counters["bare_limit"] = kBareLimit;
    benchmark::DoNotOptimize(bare.gone);
    if (benchsupport::kChecks && ratio > kLimit)
        benchsupport::Fail(state, "a frame of scrolling loot costs " + std::to_string(ratio) + " frames of idle components");
    else if (benchsupport::kChecks && bareRatio > kBareLimit)
        benchsupport::Fail(state, "a frame of scrolling loot costs " + std::to_string(bareRatio) + " times its bare moves");
}
BENCHMARK(BM_LootFrameAgainstIdleComponents)->Apply(benchsupport::Comparison);

}  // namespace
