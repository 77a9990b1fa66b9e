#!/bin/bash
# End-to-end runs of delvmar under hostile conditions, each in a fresh folder of its own:
#   HostileRuns.sh <delvmar> <work folder> <case>
# pipe           the log goes into a pipe closed after one line: the run goes on and quits with its save
# hangup         SIGHUP quits through the quit save
# modes          a fresh data folder is private: folders 0700, files 0600
# wrong-account  the cloud copy of another account: the run ends with 1, nothing deleted
# wide-setting   an integer setting that does not fit its field: exit 2 naming the member
set -u
delvmar=$1
work=$2
case=$3
rm -rf "$work"
mkdir -p "$work"
data=$work/data
log=$work/log
# No network: every address goes to a proxy port on the loopback that accepts nothing.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 HTTP_PROXY=http://127.0.0.1:9
export HTTPS_PROXY=http://127.0.0.1:9 ALL_PROXY=http://127.0.0.1:9
unset no_proxy NO_PROXY

fail() {
  echo "FAILED: $*"
  [ -f "$log" ] && tail -n 40 "$log"
  exit 1
}

# The document and its cloud copy hold the same text once the last save has ended.
expect_last_save_complete() {
  [ -s "$data/main.state" ] || fail "no main.state"
  local snapshot
  snapshot=$(find "$data/cloud" -name current.snapshot | head -n 1)
  [ -n "$snapshot" ] || fail "no cloud copy"
  [ "$(tail -n +2 "$snapshot")" = "$(cat "$data/main.state")" ] || fail "the cloud copy is not the last document"
}

case $case in
pipe)
  { "$delvmar" --headless --frames 100000 --data "$data"; echo $? > "$work/code"; } 2>&1 | head -n 1 > "$work/first"
  code=$(cat "$work/code")
  [ "$code" = 0 ] || fail "exit code $code (141 is death by SIGPIPE)"
  [ -s "$work/first" ] || fail "no first line"
  expect_last_save_complete
  ;;
hangup)
  "$delvmar" --headless --data "$data" > "$log" 2>&1 &
  pid=$!
  for _ in $(seq 600); do
    grep -q "Step: launch" "$log" && break
    sleep 0.1
  done
  grep -q "Step: launch" "$log" || { kill -KILL $pid; fail "the game never started"; }
  kill -HUP $pid
  wait $pid
  code=$?
  [ "$code" = 0 ] || fail "exit code $code after SIGHUP"
  grep -q "Step: quit save" "$log" || fail "no quit save"
  expect_last_save_complete
  ;;
modes)
  "$delvmar" --headless --frames 150 --data "$data" > "$log" 2>&1 || fail "run failed"
  wide=$(find "$data" \( -type f ! -perm 0600 \) -o \( -type d ! -perm 0700 \) -o \( ! -type f ! -type d \))
  [ -z "$wide" ] || fail "not private: $wide"
  [ -s "$data/prefs.json" ] && [ -s "$data/main.state" ] || fail "the run wrote no data"
  ;;
wrong-account)
  mkdir -p "$data"
  printf '%s' '{"plrId":"another-account"}' > "$data/prefs.json"
  printf '%s' 'the player document' > "$data/main.state"
  "$delvmar" --headless --frames 600 --data "$data" > "$log" 2>&1
  code=$?
  [ "$code" = 1 ] || fail "exit code $code"
  grep -q "Start-up stopped at a question nobody can answer: " "$log" ||
    fail "the question is not in the log"
  [ "$(cat "$data/main.state")" = "the player document" ] || fail "main.state changed"
  grep -q '"plrId":"another-account"' "$data/prefs.json" || fail "plrId changed"
  ;;
wide-setting)
  printf '%s' '{"app": {"frameRate": 4294967297}}' > "$work/settings.json"
  "$delvmar" --headless --frames 1 --settings "$work/settings.json" --data "$data" > "$log" 2>&1
  code=$?
  [ "$code" = 2 ] || fail "exit code $code"
  grep -q "settings member 'app.frameRate' must be a whole number that fits its field" "$log" ||
    fail "the member is not named"
  ;;
*)
  fail "unknown case $case"
  ;;
esac
rm -rf "$work"
echo "passed: $case"
