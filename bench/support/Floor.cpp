/*
 * Times a subject against a floor in alternating pairs and fails the benchmark when their ratio
 * exceeds a limit. CompareToFloor calls Measure inside the benchmark loop, publishes the resulting
 * figures as counters and reports an excess through Fail. The error then reaches Reporter, whose
 * flag main turns into the process's exit code. With kChecks off, each side runs once and no limit
 * is applied.
 */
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
        // The flag is only ever raised, so a later successful run can't clear an earlier error.
        for (const auto& run : runs) failed = failed || run.error_occurred;
        ConsoleReporter::ReportRuns(runs);
    }
};

using Clock = std::chrono::steady_clock;

// Returns the total seconds for the batch; callers divide when they need the time of one call.
double Time(const std::function<void()>& fn, int batch) {
    const auto start = Clock::now();
    for (int i = 0; i < batch; ++i) fn();
    return std::chrono::duration<double>(Clock::now() - start).count();
}
}  // namespace

namespace {
// Takes its own copy because nth_element reorders the values. The rank is rounded to the nearest:
// nine values give indexes 2, 4 and 6 for the quartiles and median, while ten give index 5 as the
// median. No values give 0.
double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(at), values.end());
    return values[at];
}
}  // namespace

Figures Measure(const std::function<void()>& floor, const std::function<void()>& subject,
                const std::function<void()>& prepare, double seconds) {
    if (!prepare) return Measure(floor, subject, EachSide({}, {}), seconds);
    return Measure(floor, subject, EachSide(prepare, prepare), seconds);
}

Figures Measure(const std::function<void()>& floor, const std::function<void()>& subject, const EachSide& each,
                double seconds) {
    Figures f;
    // Preparation runs once per sample, not once per call, so having one on either side holds the
    // batch at 1. A larger batch would run later calls unprepared.
    const bool prepared = each.floor || each.subject;
    const auto before = [&](bool isSubject) {
        const auto& fn = isSubject ? each.subject : each.floor;
        if (fn) fn();
    };
    if (!kChecks) {
        before(false);
        f.floorSeconds = Time(floor, 1);
        before(true);
        f.subjectSeconds = Time(subject, 1);
        f.ratio = f.ratioLow = f.ratioHigh = f.floorSeconds > 0 ? f.subjectSeconds / f.floorSeconds : 0;
        f.pairs = 1;
        return f;
    }
    // Warm both up, then size a batch so that a sample of the floor takes about 200 microseconds,
    // unless the subject's sample would pass 5 ms (a subject thousands of times its floor): then
    // as many pairs still fit in the time.
    before(false);
    floor();
    before(true);
    const double once = Time(subject, 1);
    // Doubling stops at the first batch whose floor time reaches 200 microseconds: a 10
    // microsecond floor ends at 32. The subject's bound looks one doubling ahead, so a 1 ms
    // subject stops at 4, as 8 ms would pass the limit.
    int batch = 1;
    while (!prepared && batch < (1 << 20) && Time(floor, batch) < 2e-4 && once * 2 * batch <= 5e-3) batch *= 2;
    std::vector<double> floors, subjects, ratios;
    const auto sample = [&](bool isSubject) {
        before(isSubject);
        return Time(isSubject ? subject : floor, batch) / batch;
    };
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // At least nine rounds run even when the time is already spent, so slow subjects can exceed
    // the requested seconds.
    for (int round = 0; (round < 9 || Clock::now() < end) && round < 100000; ++round) {
        double a = 0, b = 0;
        // Swapping which side goes first each round keeps drift, or the effect of running second,
        // from always falling on the same side.
        if (round % 2 == 0) {
            a = sample(false);
            b = sample(true);
        } else {
            b = sample(true);
            a = sample(false);
        }
        floors.push_back(a);
        subjects.push_back(b);
        // A floor sample too short for the clock to see gives no ratio, so pairs can be fewer than
        // rounds.
        if (a > 0) ratios.push_back(b / a);
    }
    f.floorSeconds = Quantile(floors, 0.5);
    f.subjectSeconds = Quantile(subjects, 0.5);
    // The median of the per-pair ratios, not the ratio of the two medians, so a slowdown covering
    // both halves of a pair largely cancels out.
    f.ratio = Quantile(ratios, 0.5);
    f.ratioLow = Quantile(ratios, 0.25);
    f.ratioHigh = Quantile(ratios, 0.75);
    f.pairs = static_cast<int>(ratios.size());
    return f;
}

void CompareToFloor(benchmark::State& state, double limit, const std::function<void()>& floor,
                    const std::function<void()>& subject, const std::function<void()>& prepare, double seconds) {
    if (!prepare) return CompareToFloor(state, limit, floor, subject, EachSide({}, {}), seconds);
    CompareToFloor(state, limit, floor, subject, EachSide(prepare, prepare), seconds);
}

void CompareToFloor(benchmark::State& state, double limit, const std::function<void()>& floor,
                    const std::function<void()>& subject, const EachSide& prepare, double seconds) {
    Figures f;
    for (auto _ : state) {
        f = Measure(floor, subject, prepare, seconds);
        // Reports the median time of one subject call instead of the length of the whole
        // measurement; this needs the manual time set in Comparison.
        state.SetIterationTime(f.subjectSeconds);
    }
    state.counters["floor_ns"] = f.floorSeconds * 1e9;
    state.counters["subject_ns"] = f.subjectSeconds * 1e9;
    state.counters["ratio"] = f.Ratio();
    state.counters["ratio_p25"] = f.ratioLow;
    state.counters["ratio_p75"] = f.ratioHigh;
    state.counters["limit"] = limit;
    // A ratio equal to the limit passes.
    if (kChecks && f.Ratio() > limit) {
        char message[200];
        std::snprintf(message, sizeof message,
                      "ratio %.2f (quartiles %.2f-%.2f over %d pairs; %.0f ns against a floor of %.0f ns) is above its limit %.2f",
                      f.Ratio(), f.ratioLow, f.ratioHigh, f.pairs, f.subjectSeconds * 1e9, f.floorSeconds * 1e9, limit);
        Fail(state, message);
    }
}

void Fail(benchmark::State& state, const std::string& message) { state.SkipWithError(message.c_str()); }

// One iteration is enough because Measure does its own repeating; more would run the full
// measurement again each time.
void Comparison(benchmark::internal::Benchmark* b) { b->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond); }

}  // namespace benchsupport

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchsupport::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed) std::fprintf(stderr, "a benchmark failed (see its error above)\n");
    // The exit code carries the failure to whatever started the program, since an error in a
    // benchmark doesn't by itself end the run.
    return reporter.failed ? 1 : 0;
}
