#!/bin/sh
# Builds the game and runs it. Arguments go to the game (see README). Without arguments it opens
# the game's window when a display is set; otherwise it draws 600 frames offscreen, writes what a
# player would see to build/release/screenshot.png and prints that path.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDELVMAR_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)" --target delvmar
if [ "$#" -eq 0 ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$build/app/delvmar" --assets "$root/assets"
  fi
  shot="$build/screenshot.png"
  "$build/app/delvmar" --assets "$root/assets" --screenshot "$shot" --frames 600
  echo "$shot"
  exit 0
fi
exec "$build/app/delvmar" --assets "$root/assets" "$@"
