/*
 * Measures batches of API requests driven by engine frames, and the cost of a frame when the
 * network pump has nothing to do. The first benchmark starts its requests as routines on one
 * component, then alternates ticks with waits on the HTTP client while the callbacks count
 * themselves, and reports failures after the loop. Both keep engine data under a temporary
 * directory named after the process id, which they remove at the end.
 */
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "foundation/net/NetworkRequest.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tests/fixtures/FakeServer.h"

namespace {

using namespace std::chrono_literals;

// Has no behaviour of its own; it is the component the request routines are started on.
struct Host : engine::Component {};

// 50 envelope requests started at once on one host, driven by engine frames until every
// callback ran; each callback must run on the thread that ticks the frames.
void BM_FiftyApiRequestsOnEngineFrames(benchmark::State& state) {
    fixtures::FakeServer server;
    server.Always("/api", fixtures::Answer::Envelope({{"ok", true}}));
    const auto dir = std::filesystem::temp_directory_path() / ("delvmar_bench_" + std::to_string(::getpid()));
    engine::EngineOptions options;
    options.dataDir = dir / "data";
    options.cacheDir = dir / "cache";
    engine::Engine engine(options);
    auto* host = engine::GameObject::Create("Requests")->AddComponent<Host>();
    const auto mainThread = std::this_thread::get_id();
    int64_t frames = 0;
    bool wrongThread = false;
    bool failed = false;
    for (auto _ : state) {
        int done = 0;
        for (int i = 0; i < 50; ++i) {
            auto request = std::make_shared<NetworkApiRequest>(
                server.Url("/api"), nullptr,
                [&](const nlohmann::ordered_json&) {
                    // Success and error callbacks both count, so a failed request still lets the
                    // batch finish.
                    ++done;
                    wrongThread |= std::this_thread::get_id() != mainThread;
                },
                [&](int64_t, const std::string&) {
                    ++done;
                    failed = true;
                });
            request->AddRequestValue("i", i);
            host->StartRoutine(request->Start());
        }
        // Each batch gets its own five seconds, so a request that never calls back cannot hang the
        // run.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (done < 50 && std::chrono::steady_clock::now() < deadline) {
            engine.Tick(1.0 / 60.0);
            ++frames;
            net::HttpClient::Main().Wait(1ms);
        }
        if (done < 50) failed = true;
    }
    // Averaged over the batches: 36 frames in 3 iterations gives 12.
    state.counters["frames_per_batch"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    if (failed) state.SkipWithError("a request failed or did not end");
    if (wrongThread) state.SkipWithError("a callback ran off the main thread");
    // The error_code overload keeps a failed cleanup from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_FiftyApiRequestsOnEngineFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole engine frame with the network pump installed and nothing in flight.
void BM_IdleFrameWithNetworkPump(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / ("delvmar_bench_idle_" + std::to_string(::getpid()));
    engine::EngineOptions options;
    options.dataDir = dir / "data";
    options.cacheDir = dir / "cache";
    engine::Engine engine(options);
    // Installed once before the loop, so only the ticks are timed.
    net::InstallFramePump();
    for (auto _ : state) engine.Tick(1.0 / 60.0);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_IdleFrameWithNetworkPump);

}  // namespace
