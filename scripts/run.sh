#!/bin/sh
# Builds the game and the local servers, starts the servers, runs the game against them
# (assets/settings/local.json) and stops the servers when the game ends. `--offline` first runs
# the shipped offline settings without servers. Other arguments go to the game (see README).
# Without them it opens the game's window when a display is set; otherwise it draws 600 frames
# offscreen, writes what a player would see to build/release/screenshot.png and prints that path.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
offline=0
if [ "${1:-}" = "--offline" ]; then
  offline=1
  shift
fi
own=$#
"$root/scripts/deps.sh"
build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDELVMAR_TESTS=OFF
targets="delvmar"
[ "$offline" -eq 1 ] || targets="delvmar delvmar_servers"
# shellcheck disable=SC2086
cmake --build "$build" --parallel "$(nproc)" --target $targets

set -- --assets "$root/assets" "$@"
if [ "$offline" -eq 0 ]; then
  port="${DELVMAR_SERVERS_PORT:-47100}"
  share="${XDG_DATA_HOME:-$HOME/.local/share}"
  settings="$build/local.json"
  sed "s#127\.0\.0\.1:47100#127.0.0.1:$port#g" "$root/assets/settings/local.json" > "$settings"
  out="$build/servers.out"
  if curl -sf "http://127.0.0.1:$port/clock/api/gettime?rand_key=1" > /dev/null 2>&1; then
    # A second player: the servers of the first run are already there.
    echo "using the local servers at http://127.0.0.1:$port"
  else
  : > "$out"
  "$build/servers/delvmar_servers" --data "$share/delvmar-servers" --port "$port" \
    --settings "$root/assets/settings/local.json" --seed "$root/servers/seed.json" > "$out" 2> "$build/servers.log" &
  servers=$!
  trap 'kill "$servers" 2>/dev/null || true; wait "$servers" 2>/dev/null || true' EXIT
  trap 'exit 130' INT TERM
  tries=0
  until grep -q " ready: " "$out"; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ] || ! kill -0 "$servers" 2>/dev/null; then
      echo "the local servers did not start; see $build/servers.log" >&2
      cat "$build/servers.log" >&2
      exit 1
    fi
    sleep 0.1
  done
  head -n 1 "$out"
  fi
  # A data folder of its own: the local servers' player ids do not mix with offline play. A
  # --data of the caller comes later and wins (a second player's folder).
  shift
  shift
  set -- --assets "$root/assets" --settings "$settings" --data "$share/delvmar-local" "$@"
fi

if [ "$own" -eq 0 ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$build/app/delvmar" "$@"
    exit $?
  fi
  shot="$build/screenshot.png"
  "$build/app/delvmar" "$@" --screenshot "$shot" --frames 600
  echo "$shot"
  exit 0
fi
"$build/app/delvmar" "$@"
