# Segment of demo_walk.sh (sourced on the main page after the other main-page screens): data
# management's Sessions page with the two diagnoses of the walk, the timeline of the newer, the
# before/after comparison and the health report, both saved as PDFs, read back with poppler and
# rendered for a look. The page's widgets stand at fixed places of the data management screen:
# its page column's tabs 60 pixels apart from 84 pixels below the top bar, the list from 160
# pixels right of the side bar and 54 down, the buttons 158 pixels apart 26 pixels above the
# bottom bar (the bars grow with the window, the page inside does not move).
keys_then "screen 510" Return                    # data management (its tile has the focus)
# Three sessions: the two demo diagnoses and, newest, the OBD-II make's.
n=$(trace_count "sessions 3")
click $((SIDE_BAR + 71)) $((TOP_BAR + 204))      # the third tab: Image, APP, Sessions
trace "sessions 3" $((n + 1))
shot 42-sessions
page_button() { echo $((SIDE_BAR + 160 + 158 * $1 + 75)); }
PAGE_BUTTON_Y=$((HEIGHT - BOTTOM_BAR - 26))

click $((SIDE_BAR + 288)) $((TOP_BAR + 91))      # the newest session (OBD-II), Down to the newer
n=$(grep -c '^timeline ' "$TORQWIN_TRACE" || true)   # demo diagnosis, then Enter: its timeline
keys Down Return
wait_count "$TORQWIN_TRACE" '^timeline ' $((n + 1))
shot 43-session-timeline
click "$(page_button 0)" "$PAGE_BUTTON_Y"        # Back to list

# Before and after: the newer demo diagnosis against the earlier one of the vehicle.
n=$(trace_count "dialog compare")
click "$(page_button 2)" "$PAGE_BUTTON_Y"
trace "dialog compare" $((n + 1))
DIALOG=$(xdotool search --sync --name '^Before and after$' | head -1)
shot 44-before-after
n=$(trace_count "message box")
xdotool key --window "$DIALOG" Return            # Save PDF (the default button)
trace "message box" $((n + 1))
keys Return
wait_file "$WORK/home/Report/*Before and After.pdf"
eval "$(xdotool getwindowgeometry --shell "$DIALOG" | sed 's/^/DIALOG_/')"
xdotool mousemove "$((DIALOG_X + DIALOG_WIDTH - 52))" "$((DIALOG_Y + DIALOG_HEIGHT - 25))" click 1   # Close
for _ in $(seq 100); do xdotool getwindowname "$DIALOG" >/dev/null 2>&1 || break; sleep 0.1; done

# The health report of the newer demo diagnosis, with the technician's notes.
n=$(trace_count "dialog health report")
click "$(page_button 1)" "$PAGE_BUTTON_Y"
trace "dialog health report" $((n + 1))
DIALOG=$(xdotool search --sync --name '^Health report$' | head -1)
xdotool type --window "$DIALOG" "Replaced the catalytic converter. Road test passed."
shot 45-health-report-notes
n=$(trace_count "message box")
xdotool key --window "$DIALOG" Tab Return        # Save PDF, the next in the tab order
trace "message box" $((n + 1))
keys Return
wait_file "$WORK/home/Report/*Health Report.pdf"

report=$(ls "$WORK/home/Report/"*"Health Report.pdf" | tail -1)
compare=$(ls "$WORK/home/Report/"*"Before and After.pdf" | tail -1)
text=$(pdftotext -layout "$report" -)
for expected in "Health Report" "WVWZZZAUZKW012345" "P0420" "Pending" "Replaced the catalytic converter"; do
  grep -qF -- "$expected" <<<"$text" || fail "the health report has no \"$expected\""
done
text=$(pdftotext -layout "$compare" -)
for expected in "Before and After" "P0100" "Cleared" "P0998" "New" "Status changed"; do
  grep -qF -- "$expected" <<<"$text" || fail "the before/after report has no \"$expected\""
done
pdftoppm -png -r 60 -f 1 -l 1 "$report" "$SHOTS/46-health-report-pdf"
pdftoppm -png -r 60 -f 1 -l 1 "$compare" "$SHOTS/47-before-after-pdf"
keys_then "screen 286" Escape
