#include "bench/support/Floor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <vector>

namespace benchsupport {
namespace {
// The console output, noting whether any benchmark reported an error.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(OO_Tabular) {}  // plain text: it ends up in CTest's log
    bool failed = false;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs) failed = failed || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
};

using Clock = std::chrono::steady_clock;

double Time(const std::function<void()>& fn, int batch) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) fn();
    return std::chrono::duration<double>(Clock::now() - start).count();
}
}  // namespace

Figures Measure(const std::function<void()>& floor, const std::function<void()>& subject,
                const std::function<void()>& prepare, double seconds) {
    Figures f;
    if (!kChecks) {
        if (prepare) prepare();
        f.floorSeconds = Time(floor, 1);
        if (prepare) prepare();
        f.subjectSeconds = Time(subject, 1);
        return f;
    }
    // Warm both up, then size a batch so that a sample of the floor takes about 200 microseconds.
    if (prepare) prepare();
    floor();
    if (prepare) prepare();
    subject();
    int batch = 1;
    while (!prepare && batch < (1 << 20) && Time(floor, batch) < 2e-4) batch *= 2;
    double bestFloor = std::numeric_limits<double>::infinity();
    double bestSubject = bestFloor;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    for (int round = 0; (round < 5 || Clock::now() < end) && round < 100000; ++round) {
        if (prepare) prepare();
        bestFloor = std::min(bestFloor, Time(floor, batch) / batch);
        if (prepare) prepare();
        bestSubject = std::min(bestSubject, Time(subject, batch) / batch);
    }
    f.floorSeconds = bestFloor;
    f.subjectSeconds = bestSubject;
    return f;
}

void CompareToFloor(benchmark::State& state, double limit, const std::function<void()>& floor,
                    const std::function<void()>& subject, const std::function<void()>& prepare) {
    Figures f;
    for (auto _ : state) {
        f = Measure(floor, subject, prepare);
        state.SetIterationTime(f.subjectSeconds);
    }
    state.counters["floor_ns"] = f.floorSeconds * 1e9;
    state.counters["subject_ns"] = f.subjectSeconds * 1e9;
    state.counters["ratio"] = f.Ratio();
    state.counters["limit"] = limit;
    if (kChecks && f.Ratio() > limit) {
        char message[160];
        std::snprintf(message, sizeof message, "ratio %.2f (%.0f ns against a floor of %.0f ns) is above its limit %.2f",
                      f.Ratio(), f.subjectSeconds * 1e9, f.floorSeconds * 1e9, limit);
        Fail(state, message);
    }
}

void Fail(benchmark::State& state, const std::string& message) { state.SkipWithError(message.c_str()); }

void Comparison(benchmark::internal::Benchmark* b) { b->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond); }

}  // namespace benchsupport

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchsupport::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed) std::fprintf(stderr, "a benchmark failed (see its error above)\n");
    return reporter.failed ? 1 : 0;
}
