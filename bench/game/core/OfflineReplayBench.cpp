#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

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

// The start-up run's floor: a bare loop adding one float as many times as the replay has seconds.
void AddFloats(int64_t count) {
    float sum = 0.0f;
    for (int64_t i = 0; i < count; ++i) {
        sum += 1.0f;
        benchmark::DoNotOptimize(sum);
    }
}

// The notification run the plainest way: the same stretches between the events that matter (a rate
// of production changing with the depth, a resource opening, the storage full, the big beam), each
// in closed form over plain numbers read once from the save and the tables: seconds of drilling to
// a depth, the small beams met meanwhile, the production of the seconds between two events.
struct PlainRun {
    double depth = 0, step = 0, boundary = 0, free = 0;
    int64_t firstDrill = 0, drilling = 0, breaking = 0;  // small beams: seconds of drilling, then of breaking
    std::vector<std::pair<double, double>> rates;      // (from depth, storage filled a second), by depth
    std::vector<double> openings;                      // depths where a resource not open yet opens
    double beamTime = -1, fullTime = -1, newResourceTime = -1;

    PlainRun(const GameConfigurationManager& config, double capacity) {
        const auto& locations = config.locationData.allLocationArray;
        const size_t at = std::min<size_t>(5, locations.size() - 1);  // the save's location
        depth = 50000;
        const float speed = 60.0f, rigidity = locations[at].rigidity;
        step = static_cast<double>((speed - speed * rigidity) / 60.0f);
        boundary = at + 1 < locations.size() ? locations[at + 1].startKm * 1000.0 : 1e300;
        firstDrill = 40;
        drilling = config.spawnData.beamSpawnTime;
        breaking = std::max<int64_t>(1, static_cast<int64_t>(std::ceil(static_cast<double>(locations[at].smallBeamHealth))));
        const double ladle = config.detailData.ladle[4].multiplier;  // level 5
        for (const auto& row : config.resourcesDeepChangeData.resourcesData) {
            double perSecond = 0;
            for (float amount : row.resourcesCountArr) perSecond += static_cast<double>(amount) * ladle;
            rates.emplace_back(row.kilometer * 1000.0, perSecond);
        }
        std::sort(rates.begin(), rates.end());
        for (const auto& res : config.resourcesData.resources)
            if (res.openDeep * 1000.0 >= depth) openings.push_back(res.openDeep * 1000.0);
        std::sort(openings.begin(), openings.end());
        free = capacity;
    }

    // Seconds until n seconds of drilling are done, the small beams on the way included.
    double TimeOf(int64_t n) const {
        const int64_t beams = n > firstDrill ? (n - firstDrill - 1) / drilling + 1 : 0;
        return static_cast<double>(n + beams * breaking);
    }
    double TimeAt(double at) const { return TimeOf(static_cast<int64_t>(std::ceil((at - depth) / step))); }

    void Run(double horizon) {
        beamTime = fullTime = newResourceTime = -1;
        size_t rate = 0;
        while (rate + 1 < rates.size() && rates[rate + 1].first <= depth) ++rate;
        size_t opening = 0;
        double t = 0, filled = 0;
        // Production from t to `until` at the rate in force; false once the storage is full.
        const auto produce = [&](double until) {
            const double perSecond = rates[rate].second;
            if (perSecond > 0 && filled + perSecond * (until - t) >= free) {
                fullTime = t + std::ceil((free - filled) / perSecond);
                return false;
            }
            filled += perSecond * (until - t);
            t = until;
            return true;
        };
        for (;;) {
            const double nextRate = rate + 1 < rates.size() ? rates[rate + 1].first : 1e300;
            const double nextOpening = opening < openings.size() ? openings[opening] : 1e300;
            const double stop = std::min({nextRate, nextOpening, boundary});
            const double when = std::min(horizon, TimeAt(stop));
            if (!produce(when) || when >= horizon) return;
            if (stop == boundary) {
                beamTime = when;
                produce(horizon);  // standing at the beam
                return;
            }
            if (stop == nextOpening) {
                if (newResourceTime < 0) newResourceTime = when;
                ++opening;
            } else {
                ++rate;
            }
        }
    }
};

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
void BM_NotificationRunAgainstPlainRun(benchmark::State& state) {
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
    const double capacity = horizon ? 1e15 : perSecond * static_cast<double>(seconds);
    Save::SaveCreator::setResave(Save(capacity));
    PlainRun plain(Shipped(), capacity);
    const auto horizonSeconds = static_cast<double>(OfflineController::kNotificationHorizon);
    // The game's run reads its lists from the save and takes its stretches with the rounding of
    // the second-by-second run (the depth in floats, the storage in doubles) where the floor
    // divides: 2,300 and 3,200 times the floor here (104 and 115 us against 45 and 37 ns).
    constexpr double kLimit = 5000.0;
    benchsupport::CompareToFloor(
        state, kLimit,
        [&] {
            plain.Run(horizonSeconds);
            benchmark::DoNotOptimize(plain.fullTime);
        },
        [&] {
            controller->CalcTimeFromNotifications();
            benchmark::DoNotOptimize(controller->nfFullStorTime);
        });
    // The floor makes the same run: the same events at the same seconds, give or take the rounding.
    const auto near = [](double plainTime, bool calculated, double gameTime) {
        if (!calculated) return plainTime < 0;
        return plainTime >= 0 && std::abs(plainTime - gameTime) <= 0.01 * std::max(gameTime, 100.0);
    };
    state.counters["beam_s"] = controller->nfKingOfBeamTime;
    state.counters["floor_beam_s"] = plain.beamTime;
    state.counters["full_s"] = controller->nfFullStorTime;
    state.counters["floor_full_s"] = plain.fullTime;
    if (!near(plain.beamTime, controller->nfKingOfBeamTimeIsCalc, controller->nfKingOfBeamTime) ||
        !near(plain.fullTime, controller->nfFullStorTimeIsCalc, controller->nfFullStorTime) ||
        !near(plain.newResourceTime, controller->nfNewResTimeIsCalc, controller->nfNewResTime))
        return benchsupport::Fail(state, "the floor's run differs from the game's: beam " + std::to_string(plain.beamTime) +
                                             " s, full " + std::to_string(plain.fullTime) + " s, resource " +
                                             std::to_string(plain.newResourceTime) + " s");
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
BENCHMARK(BM_NotificationRunAgainstPlainRun)->Arg(150000)->Arg(600000)->Apply(benchsupport::Comparison);

}  // namespace
