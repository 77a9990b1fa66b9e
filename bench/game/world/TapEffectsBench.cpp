#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "bench/support/Floor.h"
#include "game/world/loot/TapEffects.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using namespace Korvel::Delvmar;

constexpr double kDt = 1.0 / 60.0;
constexpr int kFramesPerSample = 20;
constexpr int kRounds = 24;

// The plainest per-frame work of the same size: one move-towards in Update.
struct Mover : engine::Component {
    engine::Vector3 target{1e7f, 1e7f, 0.0f};
    void Update() override {
        auto* o = GetGameObject();
        o->SetPosition(engine::Vector3::MoveTowards(o->Position(), target, 700.0f * static_cast<float>(kDt)));
    }
};

engine::EngineOptions BenchOptions() {
    engine::EngineOptions o;
    o.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-world";
    return o;
}

void BuildFloor() {
    for (int i = 0; i < 300; ++i) engine::GameObject::Create("mover")->AddComponent<Mover>();
}

// 200 icons in flight toward a counter they never reach, 100 numbers rising with the cave; the
// numbers start far above full alpha so they keep fading (the same work a frame) for the sample.
void BuildSubject() {
    auto* counter = engine::GameObject::Create("counter");
    counter->SetPosition({1e7f, 1e7f, 0.0f});
    auto* tmpl = engine::GameObject::Create("icon");
    tmpl->SetActive(false);
    auto* icon = tmpl->AddComponent<ResTapReact>();
    icon->storageTarget = counter;
    for (int i = 0; i < 200; ++i) engine::Instantiate(icon)->StartAnimation(nullptr, true);
    MineMotion cave;
    cave.caveSpeed = [] { return 90.0f; };
    for (int i = 0; i < 100; ++i)
        engine::GameObject::Create("number")->AddComponent<ResTapTextReact>()->CreateCountResText(cave, 12.5,
                                                                                               {1, 1, 1, 1e6f});
}

// The bare moves of the same frame: 200 icons moved towards their counter, 100 numbers raised with
// the cave and faded.
struct BareEffects {
    std::vector<engine::Vector3> icons = std::vector<engine::Vector3>(200, engine::Vector3{0.0f, 0.0f, 0.0f});
    std::vector<engine::Vector3> numbers = std::vector<engine::Vector3>(100, engine::Vector3{0.0f, 0.0f, 0.0f});
    std::vector<float> alpha = std::vector<float>(100, 1e6f);
    void Frame() {
        const engine::Vector3 target{1e7f, 1e7f, 0.0f};
        const float step = 700.0f * static_cast<float>(kDt), rise = static_cast<float>(kDt) * 90.0f;
        for (auto& p : icons) p = engine::Vector3::MoveTowards(p, target, step);
        for (auto& p : numbers) p.y += rise;
        for (float& a : alpha) a -= 1.0f / 60.0f;
        benchmark::DoNotOptimize(icons.data());
        benchmark::DoNotOptimize(numbers.data());
        benchmark::DoNotOptimize(alpha.data());
    }
};

double FastestBareFrame(BareEffects& bare) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerSample; ++i) bare.Frame();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / kFramesPerSample;
}

// Fastest time of one frame over a sample of frames, on a fresh engine built by `build`.
double FastestFrame(const std::function<void()>& build, int warmUp) {
    engine::Engine e(BenchOptions());
    build();
    for (int i = 0; i < warmUp; ++i) e.Tick(kDt);  // the icons are in flight after their bounce
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerSample; ++i) e.Tick(kDt);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count() / kFramesPerSample;
}

// A frame of the tap effects against a frame of as many plain components. Only one engine
// exists at a time, so the two sides alternate by rounds, each on its own engine, and the
// fastest sample of each side counts.
void BM_TapEffectsFrameAgainstPlainMovers(benchmark::State& state) {
    double floor = std::numeric_limits<double>::infinity();
    double subject = floor, bareFloor = floor;
    BareEffects bare;
    const int rounds = benchsupport::kChecks ? kRounds : 1;
    for (auto _ : state) {
        for (int r = 0; r < rounds; ++r) {
            floor = std::min(floor, FastestFrame(BuildFloor, 2));
            bareFloor = std::min(bareFloor, FastestBareFrame(bare));
            subject = std::min(subject, FastestFrame(BuildSubject, 60));
        }
        state.SetIterationTime(subject);
    }
    constexpr double kLimit = 2.5;
    const double ratio = subject / floor;
    state.counters["floor_ns"] = floor * 1e9;
    state.counters["subject_ns"] = subject * 1e9;
    state.counters["ratio"] = ratio;
    state.counters["limit"] = kLimit;
    // Against the bare moves the engine's own frame shows: reaching each object, its step, its
    // transform and colour writes, and the frame's fixed work.
    constexpr double kBareLimit = 10.0;
    const double bareRatio = subject / bareFloor;
    state.counters["bare_ns"] = bareFloor * 1e9;
    state.counters["bare_ratio"] = bareRatio;
    state.counters["bare_limit"] = kBareLimit;
    if (benchsupport::kChecks && ratio > kLimit)
        benchsupport::Fail(state, "a frame of tap effects costs " + std::to_string(ratio) + " frames of plain movers");
    else if (benchsupport::kChecks && bareRatio > kBareLimit)
        benchsupport::Fail(state, "a frame of tap effects costs " + std::to_string(bareRatio) + " times its bare moves");
}
BENCHMARK(BM_TapEffectsFrameAgainstPlainMovers)->Apply(benchsupport::Comparison);

}  // namespace
