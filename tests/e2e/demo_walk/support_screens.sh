# Segment of demo_walk.sh (sourced from main_page_screens.sh on the main page, the focus on the
# settings tile): the settings screen's "Link check" page before and after a check of the
# simulated VCI on its pseudo-terminal, and System Information with the support bundle button,
# one screenshot each. It ends on the main page with the focus on the settings tile again.
keys_then_screen 295 Return                           # settings, opening at Language
n=$(trace_count "row Link check")
keys End                                              # the last entry: Link check
trace "row Link check" $((n + 1))
shot 41-link-check
n=$(trace_count "ready link check")
keys Tab Return                                       # the page's button: the check runs
trace "ready link check" $((n + 1))
shot 42-link-check-report
n=$(trace_count "row System Information")
keys shift+Tab Up                                     # back to the list, one entry up
trace "row System Information" $((n + 1))
shot 43-system-information
keys_then_screen 286 Escape
