# Segment of demo_walk.sh (sourced while the demo program's system menu is shown, focus on its
# first row): the input, selection and information screens, keyboard only, one screenshot each.
# Every step waits for the shell's trace ("load <screen>") or for what the demo program prints.

# The number of times `line` is in the trace so far.
trace_count() { grep -cxF -- "$1" "$TORQWIN_TRACE" || true; }
# Presses keys, then waits for the next `line` in the trace ("load 137", "screen 510").
keys_then() {
  local line=$1 n
  shift
  n=$(trace_count "$line")
  keys "$@"
  trace "$line" $((n + 1))
}
# Presses keys, then waits for the next load of screen `id`.
keys_then_load() {
  local id=$1
  shift
  keys_then "load $id" "$@"
}
# Back to the screens' menu: `row` is where the choice was, Down moves on to the next row.
menu_row() { keys_then_load 137 "$@"; }

keys_then_load 137 Down Down Down Down Return          # "Input and information screens"
shot 10-info-menu

keys_then_load 167 Return                             # a number from 0 to 100
keys ctrl+a 4 x 2                                     # the letter is filtered out
shot 11-input
keys_then_load 164 Return
maker 'Idle speed offset: The screen answered OK with "42".'
shot 12-input-answer
menu_row Return

keys_then_load 160 Down Down Down Down Return         # multiple selection
shot 13-multiple-selection
keys_then_load 164 Escape
maker "Options fitted: The selection was left with Back; nothing changed."
menu_row Return

keys_then_load 506 Down Down Return                   # the file list
shot 14-file-list
keys_then_load 164 Escape
maker "Stored recordings: No recording was chosen."
menu_row Return

keys_then_load 164 Down Return                        # the empty file selection: answered at once
maker "Stored recordings: No recordings are stored: the empty list was answered at once."
menu_row Return

keys_then_load 158 Down Return                        # ECU identification
shot 15-information-table
menu_row Escape

n=$(trace_count "load 159")
keys Down Return                                      # the quick test, polled by the program
trace "load 159" $((n + 4))
shot 16-quick-test
keys F10                                              # Stop: the program shows it in the title
n=$(trace_count "load 159")
trace "load 159" $((n + 2))
shot 17-quick-test-stopped
menu_row Escape

keys_then_load 168 Down Return                        # the picture with three points
shot 18-picture
keys_then_load 164 Return                             # OK (the focused slot button)
maker "Engine bay: OK pressed on the picture."
menu_row Return

keys_then_load 10056 Down Return                      # state screens, polled by the program
shot 19-state-table
keys F8                                               # "Next layout"
maker "state screen: action 18"
n=$(trace_count "load 10056")
trace "load 10056" $((n + 1))
shot 20-state-text
keys_then_load 137 F9                                 # "Done"
maker "state screen: Done"
keys_then_load 137 Escape                             # back to the system menu
