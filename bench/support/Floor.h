#pragma once

// Speed claims are ratios against a floor measured in the same run: the same work done the
// plainest way (a bare loop, the library calls alone). CompareToFloor times the two alternately
// and reports "ratio"; with checks on (DELVMAR_BENCH_CHECKS, a Release build without sanitizers)
// a ratio above its limit fails the benchmark and the program's exit code. Without checks each side
// runs once, unchecked, so the sanitized suite still runs every benchmark's code.
//
//   void BM_Frame(benchmark::State& state) {
//       ...
//       benchsupport::CompareToFloor(state, 2.0, [&] { bare(); }, [&] { engine.Tick(dt); });
//   }
//   BENCHMARK(BM_Frame)->Apply(benchsupport::Comparison);

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>

namespace benchsupport {

inline constexpr bool kChecks = DELVMAR_BENCH_CHECKS != 0;

struct Figures {
    double floorSeconds = 0;    // median sample of the floor, per call
    double subjectSeconds = 0;  // median sample of the subject, per call
    // Median of the ratios of samples taken back to back, and its quartiles: a busy neighbour
    // slows both samples of a pair, so it moves their ratio far less than either time.
    double ratio = 0, ratioLow = 0, ratioHigh = 0;
    int pairs = 0;
    double Ratio() const { return ratio; }
};

// Untimed work before each sample of one side, told apart (showing that side's page, say).
struct EachSide {
    EachSide(std::function<void()> beforeFloor, std::function<void()> beforeSubject)
        : floor(std::move(beforeFloor)), subject(std::move(beforeSubject)) {}
    std::function<void()> floor, subject;
};

// Times floor and subject (each called `batch` times per sample, samples alternating, which side
// goes first alternating too) for about `seconds` in all, and returns the medians.
// `prepare`, when given, runs untimed before each sample of either side (one call per sample).
Figures Measure(const std::function<void()>& floor, const std::function<void()>& subject,
                const std::function<void()>& prepare = {}, double seconds = 0.4);
Figures Measure(const std::function<void()>& floor, const std::function<void()>& subject, const EachSide& prepare,
                double seconds = 0.4);

// Measure, then set the counters "floor_ns", "subject_ns", "ratio" (with its quartiles "ratio_p25"
// and "ratio_p75") and "limit", the iteration time (the subject's), and fail when checks are on
// and the ratio exceeds limit.
void CompareToFloor(benchmark::State& state, double limit, const std::function<void()>& floor,
                    const std::function<void()>& subject, const std::function<void()>& prepare = {},
                    double seconds = 0.4);
// The same with each side's own preparation (each sample of it a single call).
void CompareToFloor(benchmark::State& state, double limit, const std::function<void()>& floor,
                    const std::function<void()>& subject, const EachSide& prepare, double seconds = 0.4);

// Fails the benchmark, and with it the program, with a message (any SkipWithError does).
void Fail(benchmark::State& state, const std::string& message);

// Registration for a benchmark that calls CompareToFloor: one iteration, manual time.
void Comparison(benchmark::internal::Benchmark* b);

}  // namespace benchsupport
