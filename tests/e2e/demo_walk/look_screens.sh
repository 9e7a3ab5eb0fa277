# Segment of demo_walk.sh (sourced on the main page with the focus on the first row of tiles,
# after main_page_screens.sh): the settings' window-size page with its text-size choices, the
# side list's rows at their finger size, keyboard only. It ends on the main page with the focus
# on the first row of tiles.

keys_then_screen 295 Down Return                      # settings, from the tile below
keys Down Down Down Down                              # the side list: the window-size page
shot 41-settings-window-and-text-size
keys_then_screen 286 Escape
keys Up                                               # back to the first row of tiles
