# Segment of demo_walk.sh (sourced while the demo program's top menu is shown, focus on "Input and
# information screens"): the diagnostic screens and the message gallery, keyboard only, one
# screenshot each. Uses the helpers of info_screens.sh. Ends on the top menu.

keys_then_load 137 Down Return                        # "Diagnostic screens"
shot 21-diagnostic-menu

keys_then_load 138 Return                             # trouble codes
shot 22-trouble-codes
keys_then_load 137 Escape
maker "trouble codes: Back"

n=$(trace_count "load 161")
keys Down Down Return                                 # live data, refreshed by the program
trace "load 161" $((n + 5))
shot 23-live-data
keys_then_load 137 Escape
maker "live data: Back"

n=$(trace_count "load 165")
n164=$(trace_count "load 164")
keys Down Down Down Down Down Down Down Down Return   # the progress screen, 0 to 100 % in steps of 2
trace "load 165" $((n + 3))
shot 24-progress
trace "load 164" $((n164 + 1))                        # its closing message
maker "progress: 100 %"
keys_then_load 137 Return
keys_then_load 137 Escape                             # back to the top menu
maker 'menu "Diagnostic screens": Back'

keys_then_load 137 Up Up Return                       # "Message gallery"
keys_then_load 164 Down Down Return                   # type 3: OK / Cancel
shot 25-message
keys_then_load 164 Return                             # OK
maker 'menu "Message gallery": Type 3: OK / Cancel'
keys_then_load 137 Return                             # "The screen answered ..."
keys_then_load 137 Escape                             # back to the top menu
