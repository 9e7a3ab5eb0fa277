#!/usr/bin/env bash
# End-to-end walk of the real shell in a real X window (Xvfb), keyboard only:
# main page -> vehicle selection -> the demo make -> launch (firmware download to the simulated
# VCI over a pty, MAKER.exe started) -> the demo program's menu -> a sub-menu -> Back ->
# the input, information and diagnostic screens (with a live-data recording and its replay) and
# the message gallery -> end of diagnosis -> back to the main page -> data management, screen
# recorder, manuals, feedback, VCI Connect -> exit with confirmation.
# Every step waits for what the shell reports in its trace file (TORQWIN_TRACE) or for what the
# demo program prints; nothing depends on a fixed delay. A screenshot of each screen is saved.
#   demo_walk.sh <torqwin binary> <demo folder> <output folder> [<screen size, default 1280x800>]
# The shell fills the X screen of that size. The logs of a run go to <output>/<size>/, its
# screenshots to <output>/shots/<size>/, so that walks at several sizes keep theirs apart.
set -euo pipefail
SHELL_BIN=$1
DEMO_SRC=$2
SIZE=${4:-1280x800}
LOGS=$3/$SIZE
SHOTS=$3/shots/$SIZE
STEP_TIMEOUT=${STEP_TIMEOUT:-120}

rm -rf "$LOGS" "$SHOTS"
mkdir -p "$LOGS" "$SHOTS"
OUT=$LOGS
# A private display, namespace and program folder for this run.
source "$(dirname "${BASH_SOURCE[0]}")/../walk_lib.sh"
walk_start demo_walk e2e "$SIZE" "$DEMO_SRC"
# The demo folder asks for the fixed 1024 x 700 window; on a larger screen the shell fills the
# whole work area instead, as a technician with a large desktop would set it.
[ "$SIZE" = 1024x700 ] || sed -i 's/SCREENMODE="1"/SCREENMODE="0"/' "$WORK/home/Config.xml"

walk_start_vci
# The simulated OBD-II adapter of the OBD-II make (obd_screens.sh), also on a pseudo-terminal.
"$WORK/home/torqwin-elmsim" --pty --ready-file "$WORK/elm" >"$OUT/elmsim.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/elm" ] && break; sleep 0.1; done
export TORQWIN_OBD_DEVICE=$(sed -n 's/^PTY //p' "$WORK/elm")

# NetworkManager for the VCI Connect page: python3-dbusmock's template on a private bus (both
# buses of the shell), with a Wi-Fi adapter that sees the demo VCI's network.
dbus-daemon --session --nofork --print-address=1 >"$WORK/bus" 2>"$OUT/dbus.log" &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/bus" ] && break; sleep 0.1; done
export DBUS_SYSTEM_BUS_ADDRESS=$(head -1 "$WORK/bus") DBUS_SESSION_BUS_ADDRESS=$(head -1 "$WORK/bus")
/usr/bin/python3 -m dbusmock --system --template networkmanager >"$OUT/nm-mock.log" 2>&1 &
PIDS+=($!)
nm_call() {
  gdbus call --system --dest org.freedesktop.NetworkManager --object-path /org/freedesktop/NetworkManager \
    --method "org.freedesktop.DBus.Mock.$1" "${@:2}"
}
for _ in $(seq 300); do nm_call AddWiFiDevice mock_wlan0 wlan0 100 >"$WORK/adapter" 2>/dev/null && break; sleep 0.1; done
ADAPTER=$(sed -n "s/^('\(.*\)',)$/\1/p" "$WORK/adapter")
[ -n "$ADAPTER" ] || { echo "demo_walk: the NetworkManager mock did not start"; exit 1; }
nm_call AddAccessPoint "$ADAPTER" VCI TQ12345678 00:23:F8:7E:12:BB 1 2425 5400 82 0x400 >/dev/null

walk_start_shell

trace "screen 286"
WINDOW=$(xdotool search --sync --name '^Tracmon$' | head -1)
[ -n "$WINDOW" ] || fail "no window titled Tracmon"
eval "$(xdotool getwindowgeometry --shell "$WINDOW")"   # WIDTH and HEIGHT of the shell's window
# A click at a place of the window. The bars and the screens' zones stand at fixed distances from
# its edges, all grown with the window's height (1.0 at 700 pixels, up to 1.4 times): at 700
# pixels a diagnostic screen's list begins 122 pixels from the top (top bar 64, line 6, guide
# 52), in rows of 46 pixels, the side bar is 112 pixels wide, and the bottom bar (64 high) has
# its buttons 104 pixels apart from the right edge.
click() { xdotool mousemove --window "$WINDOW" "$1" "$2" click 1; }
# `pixels` at 700 pixels high, at this window's scale.
scaled() { awk -v h="$HEIGHT" -v p="$1" 'BEGIN { s = h / 700; if (s < 1) s = 1; if (s > 1.4) s = 1.4; printf "%d", p * s + 0.5 }'; }
ROW=$(scaled 46)
TOP_BAR=$(scaled 64)
BOTTOM_BAR=$(scaled 64)
SIDE_BAR=$(scaled 112)
ZONE_B_TOP=$((TOP_BAR + 6 + $(scaled 52)))
BOTTOM_Y=$((HEIGHT - BOTTOM_BAR / 2 - 1))   # the middle of the bottom bar's buttons
BOTTOM_PITCH=$(($(scaled 96) + $(scaled 8)))
# The centre of list row `row` (from 0) of a diagnostic screen, below a header row when `header`
# is 1.
row_y() { echo $((ZONE_B_TOP + ROW * ${2:-0} + ROW * $1 + ROW / 2)); }
# The centre of the bottom bar's button `k` (from 0) of the diagnostic screens' seven.
bottom_x() { echo $((WIDTH - 7 * BOTTOM_PITCH + BOTTOM_PITCH * $1 + $(scaled 96) / 2)); }
# The centre of the top bar's entry `k` (from 0) of its nine.
top_x() { echo $((WIDTH - $(scaled 12) - (9 - $1) * $(scaled 72) + $(scaled 70) / 2)); }
# Waits until `file` holds at least `count` lines containing `text` (a pattern of grep).
wait_count() {
  local deadline=$((SECONDS + STEP_TIMEOUT))
  until [ "$(grep -c -- "$2" "$1" 2>/dev/null || true)" -ge "$3" ]; do
    kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended while waiting for $2 in $1"
    [ $SECONDS -ge $deadline ] && fail "no $2 (x$3) in $1 within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
# Waits until the glob `pattern` (quoted) matches a file.
wait_file() {
  local deadline=$((SECONDS + STEP_TIMEOUT))
  until compgen -G "$1" >/dev/null; do
    kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended while waiting for $1"
    [ $SECONDS -ge $deadline ] && fail "no $1 within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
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

on_row "Engine control module"
keys Return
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

n=$(trace_count "message box")
keys Return                                  # Yes: the program sends the end of diagnosis
trace "message box" $((n + 1))               # "pull out the VCI", held until it is closed
shot 07-end-notice
keys Return
maker "end of diagnosis"
trace "screen 136" 2
# A second diagnosis that clears the trouble codes (the sessions' before and after).
source "$(dirname "${BASH_SOURCE[0]}")/sessions_diagnosis.sh"

keys Escape                                  # back to the vehicle selection
trace "screen 131" 2
keys Escape                                  # and to the main page
trace "screen 286" 2
shot 08-main-page-again

# The OBD-II make, launched without the VCI, against the simulated adapter.
source "$(dirname "${BASH_SOURCE[0]}")/obd_screens.sh"

# Data management, the screen recorder and its playback, the manuals, feedback and VCI Connect.
source "$(dirname "${BASH_SOURCE[0]}")/main_page_screens.sh"
# The settings' window-size page with the text size.
source "$(dirname "${BASH_SOURCE[0]}")/look_screens.sh"
# The sessions page: timeline, before/after and health report.
source "$(dirname "${BASH_SOURCE[0]}")/sessions_page.sh"

n=$(trace_count "message box")
keys Up Return                               # Exit, then confirm
trace "message box" $((n + 1))
shot 09-exit-question
# The question opens with "No" focused: Left reaches "Yes". The shell may close its window
# between the key's press and release; the exit status below is what counts.
keys Left
keys Return 2>/dev/null || true
deadline=$((SECONDS + STEP_TIMEOUT))
while kill -0 "$SHELL_PID" 2>/dev/null; do
  [ $SECONDS -ge $deadline ] && fail "the shell did not exit"
  sleep 0.1
done
wait "$SHELL_PID" || fail "the shell exited with status $?"
echo "demo_walk: passed at $SIZE; screenshots in $SHOTS"
