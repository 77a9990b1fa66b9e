#!/bin/sh
# Builds everything with warnings as errors and the address and undefined-behaviour
# sanitizers, then runs the whole suite through CTest; then builds it once more optimised
# (Release, warnings as errors, no sanitizers), runs the suite there and the benchmarks one at a
# time, which checks their ratios against their floors. Idempotent. Arguments go to every ctest run.
#   DELVMAR_JOBS          build and test parallelism (default: the number of processors)
#   DELVMAR_TEST_BUILD    the sanitized build folder (default: build/test)
#   DELVMAR_RELEASE_BUILD the optimised build folder (default: build/release)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
jobs="${DELVMAR_JOBS:-$(nproc)}"

build="${DELVMAR_TEST_BUILD:-$root/build/test}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DDELVMAR_WERROR=ON -DDELVMAR_SANITIZE=ON -DDELVMAR_TESTS=ON
cmake --build "$build" --parallel "$jobs"
(
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cd "$build"
  ctest --output-on-failure --parallel "$jobs" "$@"
)

release="${DELVMAR_RELEASE_BUILD:-$root/build/release}"
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDELVMAR_WERROR=ON -DDELVMAR_SANITIZE=OFF -DDELVMAR_TESTS=ON
cmake --build "$release" --parallel "$jobs"
cd "$release"
ctest --output-on-failure --parallel "$jobs" --label-exclude bench "$@"
# Alone on the machine's share of this run: the ratios compare timings.
ctest --output-on-failure --label-regex bench "$@"
