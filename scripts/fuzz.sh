#!/bin/sh
# Fuzzes one target for a while: scripts/fuzz.sh TARGET SECONDS [libFuzzer options...]
# Builds the fuzz targets with clang (installed when missing), libFuzzer, ASan and UBSan in
# build/fuzz, then runs fuzz/<TARGET>.cpp from its seed corpus fuzz/corpus/<TARGET>/ with its
# dictionary fuzz/dict/<TARGET>.dict. New inputs go to build/fuzz/corpus/<TARGET>/; a crash is
# written to build/fuzz/crashes/<TARGET>/ (copy it into fuzz/corpus/<TARGET>/ once fixed, so CTest
# replays it from then on). Ends with the executions done.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2; exit 2; }
target=$1
seconds=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
[ -f "$root/fuzz/$target.cpp" ] || { echo "no fuzz target fuzz/$target.cpp" >&2; exit 2; }
if ! command -v clang++ > /dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq clang
fi
"$root/scripts/deps.sh"
build="${DELVMAR_FUZZ_BUILD:-$root/build/fuzz}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DDELVMAR_FUZZ=ON -DDELVMAR_TESTS=OFF -DDELVMAR_WERROR=OFF > /dev/null
cmake --build "$build" --target "fuzz_$target" --parallel "${DELVMAR_JOBS:-$(nproc)}"
work="$build/corpus/$target"
crashes="$build/crashes/$target"
mkdir -p "$work" "$crashes"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
"$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
  -dict="$root/fuzz/dict/$target.dict" -artifact_prefix="$crashes/" "$@" \
  "$work" "$root/fuzz/corpus/$target"
