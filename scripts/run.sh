#!/bin/sh
# Builds the game and runs it. Arguments go to the game (see README); the default is a
# headless run of 120 frames.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDELVMAR_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target delvmar
if [ "$#" -eq 0 ]; then set -- --headless --frames 120; fi
exec "$build/app/delvmar" --assets "$root/assets" "$@"
