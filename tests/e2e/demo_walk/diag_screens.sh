# Segment of demo_walk.sh (sourced while the demo program's system menu is shown): the
# trouble-code, live-data, actuator-test, special-function and progress screens and a message of
# the gallery, keyboard only, one screenshot each. Rows are chosen by their text (on_row). Every
# step waits for the shell's trace ("load <screen>", "drawn 138") or for what the demo program
# prints.

# Presses keys, then waits for `count` more loads of screen `id` (a polled screen's refreshes).
keys_then_loads() {
  local id=$1 count=$2
  shift 2
  local n
  n=$(trace_count "load $id")
  [ $# -gt 0 ] && keys "$@"
  trace "load $id" $((n + count))
}
diag_menu() { keys_then_load 137 "$@"; }

choose 137 "Diagnostic screens"
maker 'menu "": Diagnostic screens'
shot 21-diag-menu

n=$(trace_count "drawn 138")
choose 138 "Read trouble codes"                     # two pages
trace "drawn 138" $((n + 1))
shot 22-trouble-codes
# The second page, then Save PDF: paging leaves it available; the report is saved whole.
keys Next
n=$(trace_count "message box")
click "$(bottom_x 3)" "$BOTTOM_Y"                # Save PDF
trace "message box" $((n + 1))
wait_file "$WORK/home/Report/*.pdf"
pdftotext "$(compgen -G "$WORK/home/Report/*.pdf" | head -1)" - | grep -q P0100 || fail "the saved report lacks P0100"
keys Return
diag_menu Escape
maker "trouble codes: Back"

on_row "Live data: engine"
keys_then_loads 161 5 Return                          # refreshed by the program
keys Down                                             # the second row, then its graph (F8)
keys_then_loads 161 30 F8
shot 23-live-data-graph
diag_menu Escape
maker "live data: Back"

# Live data of four items recorded for a few refreshes, found on the recordings screen (249)
# and replayed (162) while the live data goes on behind; Back returns to the live data.
on_row "Live data: four items"
keys_then_loads 161 3 Return
maker 'menu "Diagnostic screens": Live data: four items'
keys_then_loads 161 10 F7                             # Record
shot 29-live-data-recording
# Minimised and restored while recording (the window's state set as a window manager sets it):
# the recording goes on, and F7 afterwards stops it with every frame.
window_state="$(dirname "${BASH_SOURCE[0]}")/../window_state.py"
python3 "$window_state" "$WINDOW" iconic
keys_then_loads 161 10
python3 "$window_state" "$WINDOW" normal
keys_then_loads 161 2
n=$(grep -c '^recording stopped ' "$TORQWIN_TRACE" || true)
keys F7                                               # Stop: the recording is saved
wait_count "$TORQWIN_TRACE" '^recording stopped ' $((n + 1))
frames=$(grep '^recording stopped ' "$TORQWIN_TRACE" | tail -1 | cut -d' ' -f3)
[ "$frames" -ge 20 ] || fail "the recording kept $frames frames of 22 refreshes"
keys_then_loads 161 2
keys F9                                               # the recordings screen
trace "screen 249"
shot 30-recordings
keys Return                                           # Enter plays the chosen recording
trace "screen 162"
keys_then_loads 161 20                                # frames replayed meanwhile
shot 31-replay
n=$(trace_count "screen 161")
keys Escape                                           # back to the live data
trace "screen 161" $((n + 1))
diag_menu Escape

on_row "Actuator test: fuel pump"
keys_then_loads 166 2 Return                          # mailbox mode
keys F10                                              # Start
maker "actuator: mailbox key 1"
keys_then_loads 166 2
shot 24-actuator-running
keys F9                                               # Stop
maker "actuator: mailbox key 2"
diag_menu F7                                          # Back (the fourth button)
maker "actuator: mailbox key 4"

choose 10046 "Service reset"
shot 25-special-function
n=$(trace_count "load 10046")
keys F10                                              # Start
maker "service reset: 100 %"
trace "load 10046" $((n + 22))                        # 0 to 100 % in steps of 5, then the last one
shot 26-special-function-done
diag_menu F10                                         # Continue
maker "service reset: done, answer 0"

n=$(trace_count "load 164")
on_row "Erase adaptation (progress)"
keys_then_loads 165 3 Return
shot 27-progress now
# The run ends with its message (Cancel is not pressed: on a slow machine the press could land on
# that message instead; the process tests cover Cancel).
maker "progress: 100 %"
trace "load 164" $((n + 1))
diag_menu Return
diag_menu Escape                                      # back to the system menu
maker 'menu "Diagnostic screens": Back'

choose 137 "Message gallery"
choose 164 "Type 3: OK / Cancel"
shot 28-message
keys_then_load 164 Return                             # OK
maker 'menu "Message gallery": Type 3: OK / Cancel'
keys_then_load 137 Return                             # "The screen answered ..."
keys_then_load 137 Escape                             # back to the top menu
