# Segment of demo_walk.sh (sourced on the main page): the OBD-II make on the America page,
# started without the VCI, against torqwin-elmsim (TORQWIN_OBD_DEVICE): its trouble codes, the
# clear question answered No, live data with a graph, the VIN, the freeze frame, readiness; then the end of the diagnosis and
# back to the main page. Keyboard only, one screenshot each.

# The number of lines the OBD-II program printed so far that read `line`.
maker_count() { grep -cxF -- "MAKER: $1" "$OUT/shell.log" || true; }

n=$(trace_count "screen 131")
keys Return                                  # first tile: vehicle selection
trace "screen 131" $((n + 1))
keys shift+Tab Down Down Tab                 # the page column: Europe, Asia, America; back to the grid
n=$(trace_count "ready 136")
keys Right Right Right Right Return          # the fourth make of the America page: OBD-II
trace "ready 136" $((n + 1))
shot 40-obd-launch

n=$(trace_count "load 137")
m=$(maker_count "start of diagnosis answered")
keys Return                                  # start: no VCI steps, MAKER.exe at once
trace "load 137" $((n + 1))
maker "start of diagnosis answered" $((m + 1))
grep -q "^logo OBD-II" "$TORQWIN_TRACE" || fail "the menu screen shows no logo of the OBD-II make"
shot 41-obd-menu

n=$(trace_count "drawn 138")
choose 138 "Trouble codes"                   # reads the adapter: stored, pending, permanent
trace "drawn 138" $((n + 1))
maker "trouble codes: 7"
shot 42-obd-trouble-codes
n=$(trace_count "load 137")
keys Escape
trace "load 137" $((n + 1))

choose 164 "Clear trouble codes"             # the question says what clearing also resets
shot 43-obd-clear-question
n=$(trace_count "load 137")
keys Tab Return                              # No
trace "load 137" $((n + 1))
maker "clear: declined"

choose 160 "Live data"                       # the supported values to choose from
on_row "Engine speed (rpm)"
keys Return
on_row "Vehicle speed (km/h)"
keys Return
on_row "Engine coolant temperature (°C)"
keys Return
shot 44-obd-live-data-choice
n=$(trace_count "load 161")
click "$(bottom_x 0)" "$BOTTOM_Y"       # Accept
trace "load 161" $((n + 5))
maker "live data shown"
keys Down                                    # the second row, then its graph (F8)
keys_then_loads 161 30 F8
shot 45-obd-live-data
n=$(trace_count "load 137")
keys Escape
trace "load 137" $((n + 1))
maker "live data: Back"

choose 158 "Vehicle information"
shot 46-obd-vehicle-information
n=$(trace_count "load 137")
keys Escape
trace "load 137" $((n + 1))

choose 158 "Freeze frame"
shot 49-obd-freeze-frame
n=$(trace_count "load 137")
keys Escape
trace "load 137" $((n + 1))

choose 158 "Readiness monitors"
shot 47-obd-readiness
n=$(trace_count "load 137")
keys Escape
trace "load 137" $((n + 1))

n164=$(grep -cxF "load 164" "$TORQWIN_TRACE" || true)
keys Escape                                  # Back from the menu: the program asks
trace "load 164" $((n164 + 1))
n=$(trace_count "message box")
m=$(maker_count "end of diagnosis")
s136=$(trace_count "screen 136")
keys Return                                  # Yes: the end of the diagnosis
trace "message box" $((n + 1))
shot 48-obd-end-notice
keys Return
maker "end of diagnosis" $((m + 1))
trace "screen 136" $((s136 + 1))
n=$(trace_count "screen 131")
keys Escape                                  # back to the vehicle selection
trace "screen 131" $((n + 1))
n=$(trace_count "screen 286")
keys Escape                                  # and to the main page
trace "screen 286" $((n + 1))
