# Sourced by the end-to-end scripts (demo walk, installed-shell check): checks the X tools, makes
# a work folder $WORK, keeps the processes in PIDS to stop at exit, and starts a private X
# display (Xvfb) on which DISPLAY is set.
#   x_session_start <name for messages> <Xvfb log> [<screen size, default 1280x800>]
x_session_start() {
  local name=$1 log=$2 size=${3:-1280x800} tool
  for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is missing"; exit 1; }
  done
  WORK=$(mktemp -d)
  PIDS=()
  trap x_session_stop EXIT
  exec 5>"$WORK/display"
  # No key auto-repeat: a key the server holds down (its release late on a loaded machine, or
  # sent to the window only) would repeat into whatever has the focus on the next screen.
  Xvfb -displayfd 5 -screen 0 "${size}x24" -nolisten tcp -r >"$log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(cat "$WORK/display")"
}

x_session_stop() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
