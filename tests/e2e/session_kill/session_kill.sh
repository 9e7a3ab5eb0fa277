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
SHOTS=""
source "$(dirname "${BASH_SOURCE[0]}")/../walk_lib.sh"
walk_start session_kill kill 1024x700 "$DEMO_SRC"
walk_start_vci
walk_start_shell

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
