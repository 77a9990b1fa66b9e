/*
 * Measures what raising an event to ten handlers costs over calling them directly. The three
 * benchmarks run the same handlers with the same argument, so their times differ by the dispatch
 * and, in the last one, by the binding to components. The two event runs share static EventManager
 * state, so each resets it before subscribing and again at the end.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "game/core/events/EventManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace {

using Korvel::Delvmar::Managers::EventManager;

constexpr int kHandlers = 10;

// The sum is captured by reference, so it must outlive every stored copy of the handler. One pass
// over ten handlers with 50 adds 10 * 50 + (0 + ... + 9) = 545.
std::function<void(int32_t)> Handler(int64_t& sink, int i) {
    return [&sink, i](int32_t perc) { sink += perc + i; };
}

// The floor: a plain loop calling the same ten handlers.
void BM_PlainLoopOfTenHandlers(benchmark::State& state) {
    int64_t sink = 0;
    std::vector<std::function<void(int32_t)>> handlers;
    for (int i = 0; i < kHandlers; ++i) handlers.push_back(Handler(sink, i));
    for (auto _ : state) {
        for (const auto& h : handlers) h(50);
        benchmark::DoNotOptimize(sink);
    }
}
BENCHMARK(BM_PlainLoopOfTenHandlers);

// A raise reaching ten unbound handlers.
void BM_RaiseToTenHandlers(benchmark::State& state) {
    EventManager::ResetForTests();
    int64_t sink = 0;
    for (int i = 0; i < kHandlers; ++i) EventManager::FullStorage.Subscribe(Handler(sink, i));
    for (auto _ : state) {
        EventManager::FullStorageEvent(50);
        benchmark::DoNotOptimize(sink);
    }
    EventManager::ResetForTests();
}
BENCHMARK(BM_RaiseToTenHandlers);

struct Receiver : engine::Component {};

// A raise reaching ten handlers bound to scene components, as the game's are.
void BM_RaiseToTenBoundHandlers(benchmark::State& state) {
    engine::EngineOptions options;
    options.dataDir = std::filesystem::temp_directory_path() / "delvmar-bench-game-core";
    engine::Engine engine(options);
    EventManager::ResetForTests();
    int64_t sink = 0;
    for (int i = 0; i < kHandlers; ++i) {
        auto* receiver = engine::GameObject::Create("r")->AddComponent<Receiver>();
        EventManager::FullStorage.Subscribe(receiver, Handler(sink, i));
    }
    for (auto _ : state) {
        EventManager::FullStorageEvent(50);
        benchmark::DoNotOptimize(sink);
    }
    // Runs while the engine, the receivers and the sum the handlers refer to still exist.
    EventManager::ResetForTests();
}
BENCHMARK(BM_RaiseToTenBoundHandlers);

}  // namespace
