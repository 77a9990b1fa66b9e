#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "platform/net/HttpClient.h"
#include "tests/fixtures/FakeServer.h"

namespace {

using namespace std::chrono_literals;

// 50 exchanges in flight at once, pumped once per frame on this thread until all are done.
void BM_FiftyRequestsInFlight(benchmark::State& state) {
    fixtures::FakeServer server;
    server.Always("/api", fixtures::Answer::Envelope({{"ok", true}}));
    net::HttpClient client;
    const auto mainThread = std::this_thread::get_id();
    int64_t frames = 0;
    int64_t offThread = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<net::HttpRequest>> requests;
        int done = 0;
        for (int i = 0; i < 50; ++i) {
            auto request = net::HttpRequest::PostForm(server.Url("/api"), {{"i", std::to_string(i)}});
            request->SetTimeout(5s);
            request->SetOnDone([&] {
                ++done;
                if (std::this_thread::get_id() != mainThread) ++offThread;
            });
            request->Send(client);
            requests.push_back(std::move(request));
        }
        while (done < 50) {
            client.Pump();  // one frame
            ++frames;
            client.Wait(1ms);  // the rest of the frame
        }
        for (const auto& request : requests)
            if (request->ResponseCode() != 200) state.SkipWithError("a request failed");
    }
    state.counters["frames_per_batch"] = benchmark::Counter(static_cast<double>(frames) / state.iterations());
    if (offThread != 0) state.SkipWithError("a request completed off the main thread");
}
BENCHMARK(BM_FiftyRequestsInFlight)->Unit(benchmark::kMillisecond)->Iterations(3);

// A frame's network step when nothing is in flight.
void BM_IdlePump(benchmark::State& state) {
    net::HttpClient client;
    for (auto _ : state) client.Pump();
}
BENCHMARK(BM_IdlePump);

// A frame's network step while one exchange waits on a silent server.
void BM_PumpWhileWaiting(benchmark::State& state) {
    fixtures::FakeServer server;
    server.Always("/slow", fixtures::Answer::Text(200, "late").Delayed(10s));
    net::HttpClient client;
    auto request = net::HttpRequest::Get(server.Url("/slow"));
    request->Send(client);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (server.RequestCount() == 0 && std::chrono::steady_clock::now() < deadline) {
        client.Pump();  // connected and sent
        client.Wait(1ms);
    }
    for (auto _ : state) client.Pump();
    if (request->IsDone()) state.SkipWithError("the silent exchange ended early");
}
BENCHMARK(BM_PumpWhileWaiting);

}  // namespace
