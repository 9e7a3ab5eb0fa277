#!/usr/bin/env bash
# The real shell in a real X window (Xvfb) starts the demo diagnosis, opens the engine's menu and
# its "Read trouble codes" message, and is killed with SIGKILL while the message is shown. The
# session it was writing must still open: every line a whole event, in order, from the start of
# the diagnosis to the message shown before the kill, and no end (the shell had no chance to
# write one).
#   session_kill.sh <torqwin binary> <demo folder> <output folder>
set -euo pipefail
SHELL_BIN=$1
DEMO_SRC=$2
OUT=$3
STEP_TIMEOUT=${STEP_TIMEOUT:-120}
rm -rf "$OUT"
mkdir -p "$OUT"
source "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"
x_session_start session_kill "$OUT/xvfb.log" 1024x700
export TORQWIN_IPC_NAMESPACE="e2e-kill-$$"
export TORQWIN_TRACE="$OUT/trace.txt"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
unset QT_QPA_PLATFORM
cp -a "$DEMO_SRC" "$WORK/home"
"$WORK/home/torqwin-vcisim" --pty --ready-file "$WORK/vci" --pages 8:0 >"$OUT/vcisim.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/vci" ] && break; sleep 0.1; done
export TORQWIN_VCI_DEVICE=$(sed -n 's/^PTY //p' "$WORK/vci")
"$SHELL_BIN" --home "$WORK/home" >"$OUT/shell.log" 2>&1 &
SHELL_PID=$!
PIDS+=($SHELL_PID)

fail() {
  echo "session_kill: $1"
  echo "--- trace"; cat "$TORQWIN_TRACE" 2>/dev/null || true
  echo "--- shell output"; tail -30 "$OUT/shell.log" || true
  exit 1
}
trace() {
  local deadline=$((SECONDS + STEP_TIMEOUT)) n
  while :; do
    n=$(grep -cxF -- "$1" "$TORQWIN_TRACE" 2>/dev/null || true)
    [ "${n:-0}" -ge "${2:-1}" ] && return 0
    kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended while waiting for \"$1\""
    [ $SECONDS -ge $deadline ] && fail "no \"$1\" within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
keys() { xdotool key --window "$WINDOW" "$@"; xdotool keyup "$@"; }

trace "screen 286"
WINDOW=$(xdotool search --sync --name '^Tracmon$' | head -1)
keys Return                                  # vehicle selection
trace "screen 131"
keys Right Right Right Right Return          # the demo make
trace "ready 136"
keys Return                                  # start: MAKER.exe
trace "load 137"
keys Return                                  # the first system: the engine
trace "load 137" 2
keys Return                                  # "Read trouble codes": a message
trace "load 164"
sleep 1                                      # the writer thread has written what it was given
kill -KILL "$SHELL_PID"
wait "$SHELL_PID" 2>/dev/null || true

events=$(ls "$WORK/home/Sessions/"*/events.jsonl 2>/dev/null | head -1)
[ -n "$events" ] || fail "no session was written"
cp "$events" "$OUT/events.jsonl"
/usr/bin/python3 - "$events" <<'PY' || fail "the session does not open as it should"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
events = [json.loads(line) for line in lines]   # every line a whole event
kinds = [e["event"] for e in events]
assert kinds[0] == "start" and events[0]["make"] == "DEMO", kinds
assert "end" not in kinds, kinds
assert [e["t"] for e in events] == sorted(e["t"] for e in events), "events out of order"
screens = [e.get("request") for e in events if e["event"] == "screen"]
assert screens[-1] == 60 and 0 in screens, screens   # the menus, then the message before the kill
print("session_kill: %d events, the last %s" % (len(events), json.dumps(events[-1])))
PY
echo "session_kill: passed"
