#!/bin/sh
# Builds everything with warnings as errors and the address and undefined-behaviour
# sanitizers, then runs the whole suite through CTest. Idempotent.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="${DELVMAR_TEST_BUILD:-$root/build/test}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DDELVMAR_WERROR=ON -DDELVMAR_SANITIZE=ON -DDELVMAR_TESTS=ON
jobs="${DELVMAR_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
