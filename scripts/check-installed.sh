#!/usr/bin/env bash
# Checks an installed Torqwin as a user meets it: the shell of <root>/usr/bin starts under Xvfb
# with a fresh HOME, shows its main page, and made its program folder in the user's data folder
# from the installed template (without the demo vehicle); the menu entry, the icons and the
# manual page are in place.
#   check-installed.sh <root> <output folder>           an unpacked package (dpkg -x) or DESTDIR
#   check-installed.sh --install <build tree> <output>  installs the build tree first (DESTDIR)
set -euo pipefail
if [ "${1:-}" = "--install" ]; then
  BUILD_TREE=$2
  OUT=$3
  rm -rf "$OUT"
  mkdir -p "$OUT"
  ROOT=$OUT/root
  DESTDIR=$ROOT cmake --install "$BUILD_TREE" --prefix /usr >"$OUT/install.log"
else
  ROOT=$1
  OUT=$2
  rm -rf "$OUT/shots" "$OUT/home"
  mkdir -p "$OUT"
fi
ROOT=$(cd "$ROOT" && pwd)
OUT=$(cd "$OUT" && pwd)
STEP_TIMEOUT=${STEP_TIMEOUT:-120}

fail() {
  echo "check-installed: $1"
  [ -f "$OUT/trace.txt" ] && { echo "--- trace"; cat "$OUT/trace.txt"; }
  [ -f "$OUT/shell.log" ] && { echo "--- shell output"; tail -30 "$OUT/shell.log"; }
  exit 1
}

SHELL_BIN=$ROOT/usr/bin/torqwin
[ -x "$SHELL_BIN" ] || fail "no shell at $SHELL_BIN"
for f in usr/share/applications/torqwin.desktop usr/share/man/man1/torqwin.1.gz \
         usr/share/icons/hicolor/scalable/apps/torqwin.svg usr/bin/torqwin-strres usr/bin/torqwin-vdtool \
         usr/share/torqwin/demo/Config.xml usr/share/torqwin/demo/Link.so usr/share/torqwin/demo/SCAN; do
  [ -e "$ROOT/$f" ] || fail "the installation lacks /$f"
done
for size in 16 22 24 32 48 64 128 256; do
  [ -s "$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/torqwin.png" ] || fail "no ${size}x${size} icon"
done
grep -qx "Exec=torqwin" "$ROOT/usr/share/applications/torqwin.desktop" || fail "the menu entry does not start torqwin"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$ROOT/usr/share/applications/torqwin.desktop" || fail "the menu entry is not valid"
fi

# A user who never ran Torqwin: a fresh home, no program folder chosen by option or variable.
export HOME=$OUT/home
mkdir -p "$HOME"
unset XDG_DATA_HOME TORQWIN_HOME QT_QPA_PLATFORM
export TORQWIN_IPC_NAMESPACE="installed-$$"
export TORQWIN_TRACE=$OUT/trace.txt
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
rm -f "$TORQWIN_TRACE"

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/x_session.sh"
x_session_start check-installed "$OUT/xvfb.log"

# Waits until the trace holds `count` main pages; fails when the shell ends first.
wait_main_page() {
  local count=$1 deadline=$((SECONDS + STEP_TIMEOUT)) n
  while :; do
    n=$(grep -cx "screen 286" "$TORQWIN_TRACE" 2>/dev/null || true)
    [ "${n:-0}" -ge "$count" ] && return 0
    kill -0 "$SHELL_PID" 2>/dev/null || fail "the installed shell ended before its main page"
    [ $SECONDS -ge $deadline ] && fail "no main page within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
stop_shell() {
  kill "$SHELL_PID" 2>/dev/null || true
  wait "$SHELL_PID" 2>/dev/null || true
}

TEMPLATE=$ROOT/usr/share/torqwin/demo
find "$TEMPLATE" -printf '%P %s %T@\n' | sort >"$WORK/template-before"

# Started by its name from the PATH, as the menu entry does.
PATH=$ROOT/usr/bin:$PATH torqwin >"$OUT/shell.log" 2>&1 &
SHELL_PID=$!
PIDS+=($SHELL_PID)
wait_main_page 1
WINDOW=$(xdotool search --sync --name '^Tracmon$' | head -1)
[ -n "$WINDOW" ] || fail "no window titled Tracmon"
mkdir -p "$OUT/shots"
import -window root "$OUT/shots/installed-main-page.png"
stop_shell

FOLDER=$HOME/.local/share/Torqwin
[ -d "$FOLDER" ] || fail "no program folder in $FOLDER"
[ "$(stat -c %a "$FOLDER")" = 700 ] || fail "the program folder is not private"
for f in Config.xml SysString/STRRES.en Link.so; do
  [ -f "$FOLDER/$f" ] || fail "the program folder lacks $f"
done
[ ! -e "$FOLDER/SCAN" ] || fail "the demo vehicle was copied without being asked for"

# The user changes a setting and asks for the demo vehicle: it arrives, the setting stays.
sed -i 's/UNITMODE="0"/UNITMODE="1"/' "$FOLDER/Config.xml"
grep -q 'UNITMODE="1"' "$FOLDER/Config.xml" || fail "the program folder's settings have no UNITMODE"
PATH=$ROOT/usr/bin:$PATH torqwin --demo >>"$OUT/shell.log" 2>&1 &
SHELL_PID=$!
PIDS+=($SHELL_PID)
wait_main_page 2
stop_shell
[ -f "$FOLDER/SCAN/EUROPE/DEMO/EN/MAKER.exe" ] || fail "--demo did not bring the demo vehicle"
grep -q 'UNITMODE="1"' "$FOLDER/Config.xml" || fail "the user's setting was overwritten"

find "$TEMPLATE" -printf '%P %s %T@\n' | sort >"$WORK/template-after"
cmp -s "$WORK/template-before" "$WORK/template-after" || fail "the shell changed the installed template"
echo "check-installed: passed; the installed shell runs on $FOLDER; screenshot in $OUT/shots"
