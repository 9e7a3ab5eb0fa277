# Sourced by the end-to-end walks of the real shell (demo walk, language walk, session kill,
# client update): the start of a run and the helpers that drive the shell and wait for its trace.
# The walk sets before sourcing: OUT (its log folder), STEP_TIMEOUT (seconds a step may take),
# and SHOTS (its screenshot folder; empty: no screenshot on failure).
#   walk_start <name for messages> <namespace tag> <screen size> <demo folder>
# makes the private X display ($WORK, PIDS, DISPLAY: x_session.sh), the shell's own namespace
# "e2e-<tag>-<pid>" and trace file, and a copy of the demo folder as $WORK/home.
# After walk_start_shell, SHELL_PID is the shell; a wait fails at once when the shell has ended
# (unless SHELL_PID is empty: a shell the walk did not start itself). A walk may define
# fail_details to print more on a failure.
source "$(dirname "${BASH_SOURCE[0]}")/x_session.sh"

walk_start() {
  WALK_NAME=$1
  x_session_start "$1" "$OUT/xvfb.log" "$3"
  export TORQWIN_IPC_NAMESPACE="e2e-$2-$$"
  export TORQWIN_TRACE="$OUT/trace.txt"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
  unset QT_QPA_PLATFORM
  cp -a "$4" "$WORK/home"
  SHELL_PID=""
}

# The simulated VCI on a pseudo-terminal (TORQWIN_VCI_DEVICE); its parent (the walk) keeps it alive.
walk_start_vci() {
  "$WORK/home/torqwin-vcisim" --pty --ready-file "$WORK/vci" --pages 8:0 >"$OUT/vcisim.log" 2>&1 &
  PIDS+=($!)
  for _ in $(seq 100); do [ -s "$WORK/vci" ] && break; sleep 0.1; done
  export TORQWIN_VCI_DEVICE=$(sed -n 's/^PTY //p' "$WORK/vci")
}

# The shell on the program folder `home` (default $WORK/home), its output in $OUT/shell.log.
walk_start_shell() {
  "$SHELL_BIN" --home "${1:-$WORK/home}" >"$OUT/shell.log" 2>&1 &
  SHELL_PID=$!
  PIDS+=($SHELL_PID)
}

fail() {
  echo "$WALK_NAME: $1"
  echo "--- trace"; cat "$TORQWIN_TRACE" 2>/dev/null || true
  echo "--- shell output"; tail -30 "$OUT/shell.log" 2>/dev/null || true
  if declare -F fail_details >/dev/null; then fail_details; fi
  [ -z "${SHOTS:-}" ] || import -window root "$SHOTS/failure.png" 2>/dev/null || true
  exit 1
}

# Fails when the shell the walk started has ended.
shell_alive() {
  [ -z "$SHELL_PID" ] || kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended while $1"
}

# Waits until `file` holds at least `count` lines equal to `line`.
wait_for() {
  local file=$1 line=$2 count=${3:-1}
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while :; do
    local n=0
    [ -f "$file" ] && n=$(grep -cxF -- "$line" "$file" || true)
    [ "$n" -ge "$count" ] && return 0
    shell_alive "waiting for \"$line\""
    [ $SECONDS -ge $deadline ] && fail "no \"$line\" (x$count) within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
trace() { wait_for "$TORQWIN_TRACE" "$@"; }
maker() { wait_for "$OUT/shell.log" "MAKER: $1" "${2:-1}"; }
# The number of times `line` is in the trace so far.
trace_count() { grep -cxF -- "$1" "$TORQWIN_TRACE" || true; }

# A screenshot once the screen has settled: the trace line comes before the shell paints, so the
# screen is grabbed until two grabs in a row are equal (a screen whose values keep moving is
# taken after five grabs; `shot <name> now` takes a screen that only runs for a moment at once).
shot() {
  local previous="" current
  if [ "${2:-}" != now ]; then
    for _ in $(seq 5); do
      current=$(import -window root rgb:- | md5sum)
      [ "$current" = "$previous" ] && break
      previous=$current
    done
  fi
  import -window root "$SHOTS/$1.png"
}

# xdotool sends a key through the X server's input while the window has the X focus, and as an
# event of the window only otherwise. When the focus changes between a key's press and its release
# (a click, a screen opening), the server can be left holding the key down and then drops its next
# press; so each key is released once more through the server (a key that is up is not affected).
keys() {
  xdotool key --window "$WINDOW" "$@"
  xdotool keyup "$@"
}
# Presses keys, then waits for the next `line` in the trace ("load 137", "screen 510").
keys_then() {
  local line=$1 n
  shift
  n=$(trace_count "$line")
  keys "$@"
  trace "$line" $((n + 1))
}

# Moves the focus of the shown list to the row that reads `text`: Up to the top, then Down, each
# move traced by the shell as "row <text>", so a new row in the demo program cannot shift it.
on_row() {
  local text=$1 key=Up last="" n line deadline
  for _ in $(seq 200); do
    n=$(grep -c '^row ' "$TORQWIN_TRACE" || true)
    keys "$key"
    deadline=$((SECONDS + STEP_TIMEOUT))
    until [ "$(grep -c '^row ' "$TORQWIN_TRACE" || true)" -gt "$n" ]; do
      shell_alive "looking for the row \"$text\""
      [ $SECONDS -ge $deadline ] && fail "the focus did not move on $key while looking for \"$text\""
      sleep 0.02
    done
    line=$(grep '^row ' "$TORQWIN_TRACE" | tail -1)
    [ "$line" = "row $text" ] && return 0
    if [ "$line" = "$last" ]; then                 # the first or the last row
      [ "$key" = Down ] && fail "no row \"$text\" in the list"
      key=Down
    fi
    last=$line
  done
  fail "no row \"$text\" in the list"
}
# Chooses the row that reads `text` (choose <screen id> <text>) with Enter and waits for the next
# load of screen `id`.
choose() {
  on_row "$2"
  keys_then "load $1" Return
}
