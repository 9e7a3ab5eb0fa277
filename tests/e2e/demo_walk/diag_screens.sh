# Segment of demo_walk.sh (sourced while the demo program's system menu is shown, focus on
# "Input and information screens"): the trouble-code, live-data, actuator-test, special-function
# and progress screens and a message of the gallery, keyboard only, one screenshot each. Every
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
# The screens' menu opens with its first row focused each time.
diag_menu() { keys_then_load 137 "$@"; }

diag_menu Down Return                                 # "Diagnostic screens"
maker 'menu "": Diagnostic screens'
shot 21-diag-menu

n=$(trace_count "drawn 138")
keys_then_load 138 Return                             # read trouble codes (two pages)
trace "drawn 138" $((n + 1))
shot 22-trouble-codes
diag_menu Escape
maker "trouble codes: Back"

keys_then_loads 161 5 Down Down Return                # live data of the engine, refreshed
keys Down                                             # the second row, then its graph (F8)
keys_then_loads 161 30 F8
shot 23-live-data-graph
diag_menu Escape
maker "live data: Back"

# Live data of four items recorded for a few refreshes, found on the recordings screen (249)
# and replayed (162) while the live data goes on behind; Back returns to the live data.
keys_then_loads 161 3 Down Down Down Down Down Down Down Down Down Return
maker 'menu "Diagnostic screens": Live data: four items'
keys_then_loads 161 10 F7                             # Record
shot 29-live-data-recording
keys_then_loads 161 2 F7                              # Stop: the recording is saved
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

keys_then_loads 166 2 Down Down Down Down Down Return # actuator test, mailbox mode
keys F10                                              # Start
maker "actuator: mailbox key 1"
keys_then_loads 166 2
shot 24-actuator-running
keys F9                                               # Stop
maker "actuator: mailbox key 2"
diag_menu F7                                          # Back (the fourth button)
maker "actuator: mailbox key 4"

keys_then_load 10046 Down Down Down Down Down Down Down Return  # service reset
shot 25-special-function
n=$(trace_count "load 10046")
keys F10                                              # Start
maker "service reset: 100 %"
trace "load 10046" $((n + 22))                        # 0 to 100 % in steps of 5, then the last one
shot 26-special-function-done
diag_menu F10                                         # Continue
maker "service reset: done, answer 0"

n=$(trace_count "load 164")
keys_then_loads 165 3 Down Down Down Down Down Down Down Down Return  # progress
shot 27-progress now
# The run ends with its message (Cancel is not pressed: on a slow machine the press could land on
# that message instead; the process tests cover Cancel).
maker "progress: 100 %"
trace "load 164" $((n + 1))
diag_menu Return
diag_menu Escape                                      # back to the system menu
maker 'menu "Diagnostic screens": Back'

keys_then_load 137 Up Up Return                       # "Message gallery"
keys_then_load 164 Down Down Return                   # type 3: OK / Cancel
shot 28-message
keys_then_load 164 Return                             # OK
maker 'menu "Message gallery": Type 3: OK / Cancel'
keys_then_load 137 Return                             # "The screen answered ..."
keys_then_load 137 Escape                             # back to the top menu
