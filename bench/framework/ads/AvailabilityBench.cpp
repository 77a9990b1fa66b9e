/*
 * Times one rewarded availability query per iteration against a setup whose distribution lists
 * three networks; building it and making it ready happen before the timed loop, so neither counts
 * in the figure.
 */
#include <benchmark/benchmark.h>

#include "tests/framework/ads/AdsTestWorld.h"

// The game polls the rewarded availability every frame.
static void BM_RewardedAvailability(benchmark::State& state) {
    adstest::World w;
    auto params = adstest::MaxOnlyParams();
    params["rewarded_distribution"]["default"] = {{"applovin_max", 1}, {"unity", 0.5}, {"google", 10000}};
    params["unity"] = nlohmann::ordered_json::object();
    params["google"] = nlohmann::ordered_json::object();
    auto& m = w.Make(params);
    w.ReadyMax();
    for (auto _ : state) benchmark::DoNotOptimize(m.IsRewardedAdsAvailable());
}
BENCHMARK(BM_RewardedAvailability);
