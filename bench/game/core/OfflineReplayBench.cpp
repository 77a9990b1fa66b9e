#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "bench/support/Floor.h"
#include "game/core/events/EventManager.h"
#include "game/core/offline/OfflineController.h"
#include "game/core/save/GameSave.h"
#include "platform/engine/JsonReader.h"
#include "platform/engine/Log.h"

namespace {

using namespace Korvel::Delvmar;
using Json = nlohmann::ordered_json;

const GameConfigurationManager& Shipped() {
    static const GameConfigurationManager config = [] {
        std::ifstream in(std::string(DELVMAR_SOURCE_DIR) + "/assets/defaults/game_config.json");
        std::stringstream buffer;
        buffer << in.rdbuf();
        return GameConfigurationManager(*engine::ReadJson(buffer.str()).value);
    }();
    return config;
}

// A game at 50 km in the sixth location with ladles of level 5: the drill meets small beams every
// 90 s and big beams at the next locations. capacity: what the storage takes.
Json Save(double capacity) {
    Json entry = *engine::ReadJson(R"({"save": [
        {"D": [{"abs": 60}]}, {"G": [{"eld": 5}, {"bld": 5}, {"lld": 5}, {"sld": 5}]},
        {"S": [{"g": 0}, {"stock": 0}, {"sbch": false}, {"R": {"R": [{"Stone": {"cnt": 0, "nlck": true}}]}}]},
        {"GC": [{"dd": 50000}]}, {"BSC": [{"bbsk": false}, {"sbsk": false}]}, {"LC": [{"alvld": 6}, {"ald": 5}]},
        {"SHP": [{"sbs": 0}, {"cddk": 100}, {"lbtdk": 0}, {"lcdk": 0}, {"lrtdk": 0}]},
        {"TSC": [{"sbst": 40}, {"bstk": 30}, {"cstk": 20}, {"bstk": 50}]}]})").value;
    entry["save"][2]["S"][1]["stock"] = capacity;
    return entry;
}

// The floor: a bare loop adding one float as many times as the replay has seconds.
void AddFloats(int64_t count) {
    float sum = 0.0f;
    for (int64_t i = 0; i < count; ++i) {
        sum += 1.0f;
        benchmark::DoNotOptimize(sum);
    }
}

// The start-up run of a long absence in which the storage never fills: every second produces.
void BM_StartUpReplayAgainstFloatLoop(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    const int64_t seconds = state.range(0);
    Save::SaveCreator::ResetForTests();
    Save::SaveCreator::Load(Save(1e15));
    benchsupport::CompareToFloor(
        state, 20.0, [&] { AddFloats(seconds); },
        [&] {
            OfflineController replay(seconds, Shipped());
            benchmark::DoNotOptimize(replay.offlineDeepL);
        });
    Save::SaveCreator::ResetForTests();
    Managers::EventManager::ResetForTests();
}
BENCHMARK(BM_StartUpReplayAgainstFloatLoop)->Arg(43200)->Arg(172800)->Apply(benchsupport::Comparison);

// The notification run after a save: the storage fills after about `seconds` (600,000: never,
// the whole horizon runs).
void BM_NotificationRunAgainstFloatLoop(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    const int64_t seconds = state.range(0);
    Save::SaveCreator::ResetForTests();
    Managers::EventManager::ResetForTests();
    auto controller = std::make_unique<OfflineController>(0, Shipped());
    // The storage takes what the replay produces in `seconds` (measured once with room for all).
    Save::SaveCreator::setResave(Save(1e15));
    controller->CalcTimeFromNotifications();
    double perSecond = 0;
    {
        Save::SaveCreator::Load(Save(1e15));
        OfflineController probe(seconds, Shipped());
        for (double v : probe.resCounts) perSecond += v;
        perSecond /= static_cast<double>(seconds);
    }
    const bool horizon = seconds >= OfflineController::kNotificationHorizon;
    Save::SaveCreator::setResave(Save(horizon ? 1e15 : perSecond * static_cast<double>(seconds)));
    benchsupport::CompareToFloor(
        state, 20.0, [&] { AddFloats(seconds); },
        [&] {
            controller->CalcTimeFromNotifications();
            benchmark::DoNotOptimize(controller->nfFullStorTime);
        });
    // The same run second by second, once, for the note.
    OfflineController::stepNotificationRuns = false;
    const auto start = std::chrono::steady_clock::now();
    controller->CalcTimeFromNotifications();
    state.counters["second_by_second_ns"] =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    OfflineController::stepNotificationRuns = true;
    if (!horizon && std::abs(controller->nfFullStorTime - static_cast<double>(seconds)) > 0.01 * static_cast<double>(seconds))
        benchsupport::Fail(state, "the storage did not fill near the chosen second: " + std::to_string(controller->nfFullStorTime));
    controller.reset();
    Save::SaveCreator::ResetForTests();
    Managers::EventManager::ResetForTests();
}
BENCHMARK(BM_NotificationRunAgainstFloatLoop)->Arg(150000)->Arg(600000)->Apply(benchsupport::Comparison);

}  // namespace
