# Segment of demo_walk.sh (sourced on the launch screen right after the first diagnosis ended):
# the launch screen offers that diagnosis's health report; then a second diagnosis of the demo
# vehicle clears the engine's trouble codes, reads what is left and the VIN, and ends, so that
# the sessions page has a before and an after (sessions_page.sh).
shot 07a-launch-health-report                # the "Health report" button beside the description

n=$(trace_count "load 137")
keys Return                                  # start again
maker "start of diagnosis answered" 2
trace "load 137" $((n + 1))

choose 137 "Engine control module"
choose 164 "Clear trouble codes"
keys_then_load 164 Return                    # Yes: the codes are cleared
keys_then_load 137 Return                    # "The trouble codes have been cleared."
keys_then_load 137 Escape                    # back to the systems

choose 137 "Diagnostic screens"
n=$(trace_count "drawn 138")
choose 138 "Read trouble codes"              # what is left after the clearing
trace "drawn 138" $((n + 1))
shot 41-trouble-codes-after-clearing
keys_then_load 137 Escape
keys_then_load 137 Escape

choose 137 "Input and information screens"
choose 158 "ECU identification"              # the VIN again
keys_then_load 137 Escape
keys_then_load 137 Escape

n164=$(trace_count "load 164")
keys Escape                                  # Back from the top menu: the program asks
trace "load 164" $((n164 + 1))
n=$(trace_count "message box")
keys Return                                  # Yes
trace "message box" $((n + 1))               # "pull out the VCI"
keys Return
maker "end of diagnosis" 2
trace "screen 136" 3
