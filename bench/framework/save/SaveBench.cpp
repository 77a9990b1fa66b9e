#include <benchmark/benchmark.h>

#include "platform/engine/Log.h"
#include "tests/framework/save/SaveHarness.h"

using namespace savetest;

namespace {

// A document of about 200 KB of JSON text: many small game lists, as the game's entry has.
ordered_json MakeGameEntry() {
    ordered_json lists = ordered_json::array();
    for (size_t i = 0, size = 0; size < 200 * 1024; ++i) {
        ordered_json list = {{"R" + std::to_string(i), ordered_json::array({{{"cnt", 123456.789 * static_cast<double>(i)}},
                                                                            {{"nlck", i % 2 == 0}},
                                                                            {{"utk", 1700000000 + i}}})}};
        size += list.dump().size() + 1;
        lists.push_back(std::move(list));
    }
    return {{"time", "1700000000"}, {"version", "1"}, {"fst", "1690000000"}, {"save", lists}};
}

// Built once, outside both timed loops: the sanitized build takes longer to make it than to save it.
const ordered_json& GameEntry() {
    static const ordered_json entry = MakeGameEntry();
    return entry;
}

void BM_GenerateEncodeWrite(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    TestDevice device;
    World world;
    world.Init();
    FakeSaveable game("game", GameEntry());
    world.Provider().SetSaveable(&game);
    for (auto _ : state) world.save->Save();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(world.save->GameSaveFileText().size()));
    state.counters["file_bytes"] = static_cast<double>(world.save->GameSaveFileText().size());
}
BENCHMARK(BM_GenerateEncodeWrite)->Unit(benchmark::kMillisecond);

void BM_ReadBack(benchmark::State& state) {
    engine::SetLogMinimumPrintLevel(engine::LogLevel::Warning);
    TestDevice device;
    {
        World world;
        world.Init();
        FakeSaveable game("game", GameEntry());
        world.Provider().SetSaveable(&game);
        world.save->Save();
    }
    for (auto _ : state) {
        World world;
        world.Init();
        if (world.save->SaveStatus() != SaveStatus::Valid) state.SkipWithError("document not valid");
        benchmark::DoNotOptimize(world.Provider().GetSaveDataByKey("game"));
    }
}
BENCHMARK(BM_ReadBack)->Unit(benchmark::kMillisecond);

}  // namespace
