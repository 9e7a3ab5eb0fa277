#!/usr/bin/env bash
# End-to-end walk of the real shell in a real X window (Xvfb), keyboard only:
# main page -> vehicle selection -> the demo make -> launch (firmware download to the simulated
# VCI over a pty, MAKER.exe started) -> the demo program's menu -> a sub-menu -> Back ->
# the input, information and diagnostic screens and the message gallery -> end of diagnosis ->
# back to the main page -> exit with confirmation.
# Every step waits for what the shell reports in its trace file (TORQWIN_TRACE) or for what the
# demo program prints; nothing depends on a fixed delay. A screenshot of each screen is saved.
#   demo_walk.sh <torqwin binary> <demo folder> <output folder>
set -euo pipefail
SHELL_BIN=$1
DEMO_SRC=$2
OUT=$3
STEP_TIMEOUT=${STEP_TIMEOUT:-120}
# SCREEN_SIZE (default 1280x800): the size of the X screen, which the shell fills.

rm -rf "$OUT"
mkdir -p "$OUT/shots"
# A private display, namespace and program folder for this run.
source "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"
x_session_start demo_walk "$OUT/xvfb.log" "${SCREEN_SIZE:-1280x800}"
export TORQWIN_IPC_NAMESPACE="e2e-$$"
export TORQWIN_TRACE="$OUT/trace.txt"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
unset QT_QPA_PLATFORM
cp -a "$DEMO_SRC" "$WORK/home"

# The simulated VCI on a pseudo-terminal; its parent (this script) keeps it alive.
"$WORK/home/torqwin-vcisim" --pty --ready-file "$WORK/vci" --pages 8:0 >"$OUT/vcisim.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/vci" ] && break; sleep 0.1; done
export TORQWIN_VCI_DEVICE=$(sed -n 's/^PTY //p' "$WORK/vci")

"$SHELL_BIN" --home "$WORK/home" >"$OUT/shell.log" 2>&1 &
SHELL_PID=$!
PIDS+=($SHELL_PID)

fail() {
  echo "demo_walk: $1"
  echo "--- trace"; cat "$TORQWIN_TRACE" 2>/dev/null || true
  echo "--- shell output"; tail -30 "$OUT/shell.log" || true
  import -window root "$OUT/shots/failure.png" 2>/dev/null || true
  exit 1
}

# Waits until `file` holds at least `count` lines equal to `line`.
wait_for() {
  local file=$1 line=$2 count=${3:-1}
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while :; do
    local n=0
    [ -f "$file" ] && n=$(grep -cxF -- "$line" "$file" || true)
    [ "$n" -ge "$count" ] && return 0
    kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended while waiting for \"$line\""
    [ $SECONDS -ge $deadline ] && fail "no \"$line\" (x$count) within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
trace() { wait_for "$TORQWIN_TRACE" "$@"; }
maker() { wait_for "$OUT/shell.log" "MAKER: $1" "${2:-1}"; }
shot() { import -window root "$OUT/shots/$1.png"; }
keys() { xdotool key --window "$WINDOW" "$@"; }

trace "screen 286"
WINDOW=$(xdotool search --sync --name '^Tracmon$' | head -1)
[ -n "$WINDOW" ] || fail "no window titled Tracmon"
shot 01-main-page

keys Return                                  # first tile: vehicle selection
trace "screen 131"
shot 02-vehicle-selection

keys Right Right Right Right Return          # the fourth make of the first page: the demo make
trace "ready 136"                             # version list and description read
shot 03-launch

keys Return                                  # start: firmware download, then MAKER.exe
trace "load 137"
maker "start of diagnosis answered"
grep -q '^logo ' "$TORQWIN_TRACE" || fail "the menu screen shows no logo of the make"
shot 04-demo-menu                            # the make's logo beside the menu, its name in the guide

keys Return                                  # first system
maker 'menu "": Engine control module'
trace "load 137" 2
shot 05-sub-menu

keys Escape                                  # Back from the sub-menu
maker 'menu "Engine control module": Back'
trace "load 137" 3

# The input, selection and information screens.
source "$(dirname "${BASH_SOURCE[0]}")/info_screens.sh"
# The trouble-code, live-data, actuator-test, special-function and progress screens, and the
# message gallery.
source "$(dirname "${BASH_SOURCE[0]}")/diag_screens.sh"

n164=$(grep -cxF "load 164" "$TORQWIN_TRACE" || true)
keys Escape                                  # Back from the top menu: the program asks
maker 'menu "": Back'
trace "load 164" $((n164 + 1))
shot 06-end-question

keys Return                                  # Yes: the program sends the end of diagnosis
trace "message box"                          # "pull out the VCI", held until it is closed
shot 07-end-notice
keys Return
maker "end of diagnosis"
trace "screen 136" 2

keys Escape                                  # back to the vehicle selection
trace "screen 131" 2
keys Escape                                  # and to the main page
trace "screen 286" 2
shot 08-main-page-again

keys Up Return                               # Exit, then confirm
trace "message box" 2
shot 09-exit-question
# The shell may close its window between the key's press and release; the exit status below
# is what counts.
keys Return 2>/dev/null || true
deadline=$((SECONDS + STEP_TIMEOUT))
while kill -0 "$SHELL_PID" 2>/dev/null; do
  [ $SECONDS -ge $deadline ] && fail "the shell did not exit"
  sleep 0.1
done
wait "$SHELL_PID" || fail "the shell exited with status $?"
echo "demo_walk: passed; screenshots in $OUT/shots"
