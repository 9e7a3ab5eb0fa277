# Segment of demo_walk.sh (sourced while the demo program's system menu is shown): the input,
# selection and information screens, keyboard only, one screenshot each. Rows are chosen by their
# text (on_row). Every step waits for the shell's trace ("load <screen>") or for what the demo program prints.

# Presses keys, then waits for the next load of screen `id`.
keys_then_load() {
  local id=$1
  shift
  keys_then "load $id" "$@"
}
# Back to the screens' menu.
menu_row() { keys_then_load 137 "$@"; }

choose 137 "Input and information screens"
shot 10-info-menu

choose 167 "Input: number 0-100"
keys ctrl+a 4 x 2                                     # the letter is filtered out
shot 11-input
keys_then_load 164 Return
maker 'Idle speed offset: The screen answered OK with "42".'
shot 12-input-answer
menu_row Return

# Mouse and keyboard together: a click takes "Cruise control" off and moves the focus there, Down
# and Enter put the next row on, Accept (OK) answers.
choose 160 "Multiple selection"
shot 13-multiple-selection
click 300 "$(row_y 1)"                                # "Cruise control"
keys Down Return                                      # "Xenon headlights"
n=$(trace_count "load 164")
click "$(bottom_x 0)" "$BOTTOM_Y"                # Accept
trace "load 164" $((n + 1))
maker "Options fitted: Options now fitted:"
options=$(grep -A3 -xF "MAKER: Options fitted: Options now fitted:" "$OUT/shell.log" | tail -3 | tr '\n' ';')
[ "$options" = "- Air conditioning;- Xenon headlights;- Alarm system;" ] || fail "options answered: $options"
menu_row Return

# A click on a file, then Enter answers that file.
choose 506 "File list"
shot 14-file-list
click 300 "$(row_y 2 1)"                              # "REC_2026_04_02.TXT", below the header
keys_then_load 164 Return
maker "Stored recordings: Replaying REC_2026_04_02.TXT."
menu_row Return

choose 164 "Empty file selection"                # answered at once
maker "Stored recordings: No recordings are stored: the empty list was answered at once."
menu_row Return

choose 158 "ECU identification"
shot 15-information-table
menu_row Escape

on_row "Quick test"
n=$(trace_count "load 159")
keys Return                                           # the quick test, polled by the program
trace "load 159" $((n + 4))
shot 16-quick-test
keys F10                                              # Stop: the program shows it in the title
n=$(trace_count "load 159")
trace "load 159" $((n + 2))
shot 17-quick-test-stopped
menu_row Escape

choose 168 "Picture"                             # three marker points
shot 18-picture
keys_then_load 164 Return                             # OK (the focused slot button)
maker "Engine bay: OK pressed on the picture."
menu_row Return

choose 10056 "State screens"                     # polled by the program
shot 19-state-table
keys F8                                               # "Next layout"
maker "state screen: action 18"
n=$(trace_count "load 10056")
trace "load 10056" $((n + 1))
shot 20-state-text
keys_then_load 137 F9                                 # "Done"
maker "state screen: Done"
keys_then_load 137 Escape                             # back to the system menu
