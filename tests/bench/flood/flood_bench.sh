#!/usr/bin/env bash
# The end-to-end flood: the real shell with its window shown in a private X display (Xvfb) runs
# bench_flood_maker as the demo make's MAKER.exe, which floods request 20 through the real display
# channel. While it floods, this script presses F10 (the live-data screen's channel button) again
# and again and times how long each press takes to come back in an answer (key 12), counted from
# the start of xdotool (so an upper bound of the shell's own reaction).
#   flood_bench.sh <torqwin binary> <demo folder> <bench_flood_maker> <output folder>
# Writes <output folder>/flood.json (the program's benchmark: requests per second) and
# <output folder>/flood_keys.json (presses, presses never answered, reaction times), both in
# Google Benchmark's JSON layout, the logs and a screenshot of the flood (flood.png). FLOOD_SECONDS (default 5): minimum time of the measured run;
# FLOOD_SCREEN (default 1920x1080): the X screen, which the shell's window fills.
set -euo pipefail
SHELL_BIN=$1
DEMO_SRC=$2
FLOOD_MAKER=$3
OUT=$4
STEP_TIMEOUT=${STEP_TIMEOUT:-120}
KEY_TIMEOUT_S=10   # a press not answered within this time counts as missed

mkdir -p "$OUT"
source "$(dirname "${BASH_SOURCE[0]}")/../../e2e/x_session.sh"
x_session_start flood_bench "$OUT/xvfb.log" "${FLOOD_SCREEN:-1920x1080}"
export TORQWIN_IPC_NAMESPACE="flood-$$"
export TORQWIN_TRACE="$WORK/trace.txt"
export TORQWIN_FLOOD_OUT="$OUT/flood.json"
export TORQWIN_FLOOD_SECONDS="${FLOOD_SECONDS:-5}"
unset QT_QPA_PLATFORM
rm -f "$TORQWIN_FLOOD_OUT" "$OUT/flood_keys.json"
cp -a "$DEMO_SRC" "$WORK/home"
cp "$FLOOD_MAKER" "$WORK/home/SCAN/EUROPE/DEMO/EN/MAKER.exe"
LOG=$OUT/shell.log

# The simulated VCI on a pseudo-terminal: the launch downloads its firmware before it starts
# MAKER.exe, as for a real vehicle.
"$WORK/home/torqwin-vcisim" --pty --ready-file "$WORK/vci" --pages 8:0 >"$OUT/vcisim.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/vci" ] && break; sleep 0.1; done
export TORQWIN_VCI_DEVICE=$(sed -n 's/^PTY //p' "$WORK/vci")

"$SHELL_BIN" --home "$WORK/home" >"$LOG" 2>&1 &
SHELL_PID=$!
PIDS+=($SHELL_PID)

fail() {
  echo "flood_bench: $1" >&2
  tail -20 "$LOG" >&2 || true
  exit 1
}
# Waits until `file` holds at least `count` lines equal to `line`.
wait_for() {
  local file=$1 line=$2 count=${3:-1}
  local deadline=$((SECONDS + STEP_TIMEOUT))
  local n
  while n=$(grep -cxF -- "$line" "$file" 2>/dev/null || true); [ "${n:-0}" -lt "$count" ]; do
    kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended while waiting for \"$line\""
    [ $SECONDS -ge $deadline ] && fail "no \"$line\" within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
trace() { wait_for "$TORQWIN_TRACE" "$@"; }
keys() { xdotool key --window "$WINDOW" "$@"; }
answered() { grep -c '^flood: key 12 at ' "$LOG" || true; }
done_flooding() { grep -qxF "flood: done" "$LOG"; }

trace "screen 286"
WINDOW=$(xdotool search --sync --name '^Tracmon$' | head -1)
[ -n "$WINDOW" ] || fail "no window titled Tracmon"
keys Return                      # first tile: vehicle selection
trace "screen 131"
keys Right Right Right Right Return  # the demo make
trace "ready 136"
keys Return                      # start: firmware download, then MAKER.exe
wait_for "$LOG" "flood: started"
trace "load 161"
# What the flood looks like (taken while the benchmark sizes its measured run).
import -window root "$OUT/flood.png"

# Presses while the program floods; each waits for its answer (or the end of the flood), then a
# short pause spreads the presses over the run.
pressed=0
missed=0
reactions=()
while ! done_flooding; do
  before=$(answered)
  at=$(date +%s%N)
  keys F10
  deadline=$((SECONDS + KEY_TIMEOUT_S))
  while [ "$(answered)" -le "$before" ] && ! done_flooding && [ $SECONDS -lt $deadline ]; do sleep 0.02; done
  if [ "$(answered)" -gt "$before" ]; then
    seen=$(grep '^flood: key 12 at ' "$LOG" | sed -n "$((before + 1))p" | sed 's/^flood: key 12 at //')
    reactions+=($(((seen - at) / 1000)))
    pressed=$((pressed + 1))
  elif ! done_flooding; then
    missed=$((missed + 1))
    pressed=$((pressed + 1))
  fi
  sleep 0.3
done
kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended during the flood"
[ -s "$TORQWIN_FLOOD_OUT" ] || fail "the flood program wrote no results"

# End of diagnosis: the shell asks to unplug the VCI, then shows the launch screen again.
trace "message box"
keys Return
wait_for "$LOG" "flood: end of diagnosis"
trace "screen 136" 2

/usr/bin/python3 - "$OUT/flood_keys.json" "$pressed" "$missed" "${reactions[@]}" <<'PY'
import json, statistics, sys
path, pressed, missed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
# Microseconds from starting xdotool to the answer that carries the key: an upper bound of the
# shell's reaction, as starting a process on a loaded machine takes tens of milliseconds.
us = [int(v) for v in sys.argv[4:]]
entry = {"name": "ShellFloodKeys", "run_type": "iteration", "iterations": pressed,
         "real_time": 0, "cpu_time": 0, "time_unit": "ms",
         "keys_pressed": pressed, "keys_missed": missed,
         "reaction_median_ms": statistics.median(us) / 1000 if us else 0,
         "reaction_worst_ms": max(us) / 1000 if us else 0}
json.dump({"benchmarks": [entry]}, open(path, "w"), indent=1)
PY
echo "flood_bench: $pressed presses, $missed missed; results in $OUT" >&2
