# Segment of demo_walk.sh (sourced on the main page after the diagnosis, focus on its first tile):
# data management (510) with a snapshot's thumbnail, the screen recorder (493) recording the
# screen with our own recorder program and its playback (494), the manuals (505), the feedback
# form (515) and the VCI Connect page of the settings (connecting on the NetworkManager mock),
# one screenshot each. It ends on the main page with the focus on the first row of tiles. The
# chrome's snapshot button and the top bar's recorder entry are clicked (the bars stand at fixed
# places from the window's corners); the rest is keyboard only. Every step waits for the shell's
# trace or for files the shell writes.

# Presses keys, then waits for the next switch to screen `id`.
keys_then_screen() {
  local id=$1
  shift
  keys_then "screen $id" "$@"
}

keys_then_screen 510 Right Right Right Return         # data management: the installed software
shot 32-data-management-apps
click "$(bottom_x 4)" "$BOTTOM_Y"                     # the bottom bar's snapshot button
wait_file "$WORK/home/Snapshot/*.png"
keys_then_screen 286 Escape
n=$(trace_count "ready 510")
keys_then_screen 510 Return                           # again: the picture page comes first
trace "ready 510" $((n + 1))                          # its thumbnails drawn
shot 33-data-management-pictures

n=$(trace_count "screen 493")
click "$(top_x 2)" $((TOP_BAR / 2 - 1))               # the top bar's screen recorder entry (third of nine)
trace "screen 493" $((n + 1))
shot 34-screen-recorder
n=$(trace_count "ready 493")
keys Return                                           # Record: our recorder program starts
trace "ready 493" $((n + 1))                          # its window found, Stop focused
wait_file "$WORK/home/SCREENRECORD/*.gif.part"
shot 35-screen-recorder-running
keys Return                                           # Stop (the focus moved to it)
wait_file "$WORK/home/SCREENRECORD/*.gif"
keys_then_screen 494 Tab Return                       # Play, the next button in the tab order
n=$(trace_count "ready 494")
keys Return                                           # the newest recording plays
trace "ready 494" $((n + 1))
shot 36-screen-recording-playback
keys_then_screen 493 Escape
keys_then_screen 286 Escape

keys_then_screen 505 Left Left Left Down Return       # the manuals, from the second row
shot 37-manuals
keys_then_screen 286 Escape
keys_then_screen 515 Right Right Return               # the feedback form
shot 38-feedback
keys_then_screen 286 Escape
keys_then_screen 295 Right Return                     # settings, then its VCI Connect page
keys Down
shot 39-vci-connect
n=$(grep -c "LinkMode" "$WORK/home/Commlog.dat" || true)
keys Tab Return                                       # Connect: the page joins the VCI's network
wait_count "$WORK/home/Commlog.dat" "LinkMode" $((n + 1))   # its status logged and shown
shot 40-vci-connect-status
keys_then_screen 286 Escape
# The link check and System Information of the settings screen.
source "$(dirname "${BASH_SOURCE[0]}")/support_screens.sh"
keys Up                                               # back to the first row of tiles
