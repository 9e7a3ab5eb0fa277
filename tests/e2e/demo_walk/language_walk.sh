#!/usr/bin/env bash
# The real shell in another language (Xvfb, the 1024 x 700 window or a full-HD desktop, keyboard only), as a technician
# who set it meets it after the restart: main page -> settings with the language page -> vehicle
# selection -> the demo make's launch screen -> start (firmware download to the simulated VCI,
# the language folder's MAKER.exe) -> the program's menu -> "Diagnostic screens" -> "Read trouble
# codes". A screenshot of each screen; then the glyph check of every text the walk showed: the
# language file, the rows the shell traced and the demo program's menu texts.
#   language_walk.sh <torqwin binary> <demo folder> <output folder> <language code> <glyph_check>
#                    [<screen size, default 1024x700>]
# Logs go to <output>/language-<code>-<size>/, screenshots to <output>/shots/language-<code>-<size>/.
set -euo pipefail
SHELL_BIN=$1
DEMO_SRC=$2
CODE=$4
GLYPH_CHECK=$5
SIZE=${6:-1024x700}
LOGS=$3/language-$CODE-$SIZE
SHOTS=$3/shots/language-$CODE-$SIZE
STEP_TIMEOUT=${STEP_TIMEOUT:-120}
# What the demo program calls its screens in the language (tools/demo_maker/demo_texts.cpp).
case "$CODE" in
  RU) DIAG_SCREENS="Экраны диагностики"; READ_CODES="Чтение кодов неисправностей"; P0100="Неисправность цепи датчика" ;;
  JP) DIAG_SCREENS="診断画面"; READ_CODES="故障コード読み取り"; P0100="マスエアフロー回路の故障" ;;
  FR) DIAG_SCREENS="Écrans de diagnostic"; READ_CODES="Lire les codes défauts"; P0100="Circuit du débitmètre" ;;
  *) echo "language_walk: no demo texts for $CODE"; exit 2 ;;
esac
LOWER=$(echo "$CODE" | tr 'A-Z' 'a-z')

rm -rf "$LOGS" "$SHOTS"
mkdir -p "$LOGS" "$SHOTS"
OUT=$LOGS
source "$(dirname "${BASH_SOURCE[0]}")/../x_session.sh"
x_session_start language_walk "$OUT/xvfb.log" "$SIZE"
export TORQWIN_IPC_NAMESPACE="e2e-lang-$$"
export TORQWIN_TRACE="$OUT/trace.txt"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"
unset QT_QPA_PLATFORM
cp -a "$DEMO_SRC" "$WORK/home"
# The language a technician chose on the language page, as the restart finds it.
sed -i "s/CURMODE=\"EN\"/CURMODE=\"$CODE\"/" "$WORK/home/Config.xml"
grep -q "CURMODE=\"$CODE\"" "$WORK/home/Config.xml" || { echo "language_walk: Config.xml has no CURMODE"; exit 1; }
# On a larger screen the shell fills the work area, as demo_walk.sh sets it.
[ "$SIZE" = 1024x700 ] || sed -i 's/SCREENMODE="1"/SCREENMODE="0"/' "$WORK/home/Config.xml"

"$WORK/home/torqwin-vcisim" --pty --ready-file "$WORK/vci" --pages 8:0 >"$OUT/vcisim.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/vci" ] && break; sleep 0.1; done
export TORQWIN_VCI_DEVICE=$(sed -n 's/^PTY //p' "$WORK/vci")

"$SHELL_BIN" --home "$WORK/home" >"$OUT/shell.log" 2>&1 &
SHELL_PID=$!
PIDS+=($SHELL_PID)

fail() {
  echo "language_walk $CODE: $1"
  echo "--- trace"; cat "$TORQWIN_TRACE" 2>/dev/null || true
  echo "--- shell output"; tail -30 "$OUT/shell.log" || true
  import -window root "$SHOTS/failure.png" 2>/dev/null || true
  exit 1
}
wait_for() {
  local file=$1 line=$2 count=${3:-1}
  local deadline=$((SECONDS + STEP_TIMEOUT))
  while :; do
    local n=0
    [ -f "$file" ] && n=$(grep -cxF -- "$line" "$file" || true)
    [ "$n" -ge "$count" ] && return 0
    kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended while waiting for \"$line\""
    [ $SECONDS -ge $deadline ] && fail "no \"$line\" (x$count) within ${STEP_TIMEOUT}s"
    sleep 0.1
  done
}
trace() { wait_for "$TORQWIN_TRACE" "$@"; }
maker() { wait_for "$OUT/shell.log" "MAKER: $1" "${2:-1}"; }
trace_count() { grep -cxF -- "$1" "$TORQWIN_TRACE" || true; }
# A screenshot once two grabs in a row are equal.
shot() {
  local previous="" current
  for _ in $(seq 5); do
    current=$(import -window root rgb:- | md5sum)
    [ "$current" = "$previous" ] && break
    previous=$current
  done
  import -window root "$SHOTS/$1.png"
}
keys() {
  xdotool key --window "$WINDOW" "$@"
  xdotool keyup "$@"
}
# Presses keys, then waits for the next trace line `line`.
keys_then() {
  local line=$1 n
  shift
  n=$(trace_count "$line")
  keys "$@"
  trace "$line" $((n + 1))
}
# Moves the focus of the shown list to the row that reads `text` (traced as "row <text>").
on_row() {
  local text=$1 key=Up last="" n line deadline
  for _ in $(seq 200); do
    n=$(grep -c '^row ' "$TORQWIN_TRACE" || true)
    keys "$key"
    deadline=$((SECONDS + STEP_TIMEOUT))
    until [ "$(grep -c '^row ' "$TORQWIN_TRACE" || true)" -gt "$n" ]; do
      kill -0 "$SHELL_PID" 2>/dev/null || fail "the shell ended while looking for the row \"$text\""
      [ $SECONDS -ge $deadline ] && fail "the focus did not move on $key while looking for \"$text\""
      sleep 0.02
    done
    line=$(grep '^row ' "$TORQWIN_TRACE" | tail -1)
    [ "$line" = "row $text" ] && return 0
    if [ "$line" = "$last" ]; then
      [ "$key" = Down ] && fail "no row \"$text\" in the list"
      key=Down
    fi
    last=$line
  done
  fail "no row \"$text\" in the list"
}
choose() {
  on_row "$2"
  keys_then "load $1" Return
}

trace "screen 286"
WINDOW=$(xdotool search --sync --name '^Tracmon$' | head -1)
[ -n "$WINDOW" ] || fail "no window titled Tracmon"
shot 01-main-page

# The settings tile (second row, last) opens on the language page.
keys_then "screen 295" Down Right Right Right Return
shot 02-language-page
keys_then "screen 286" Escape

keys_then "screen 131" Up Left Left Left Return     # the first tile: vehicle selection
shot 03-vehicle-selection
keys_then "ready 136" Right Return                   # the demo make, the only one installed in $CODE
shot 04-launch
keys_then "load 137" Return                          # firmware download, then MAKER.exe
maker "start of diagnosis answered"
maker "texts in $CODE"
shot 05-demo-menu

choose 137 "$DIAG_SCREENS"
n=$(trace_count "drawn 138")
choose 138 "$READ_CODES"
trace "drawn 138" $((n + 1))
shot 06-trouble-codes

# Every text of the walk: the language file, the rows the shell traced (menus, trouble codes),
# the menus the program sent as it logged them, and the trouble-code and live-data texts of the
# language folder's databases (their readable sources).
VEHICLE_SOURCES="$(dirname "${BASH_SOURCE[0]}")/../../../resources/demo-vehicle"
sed -n 's/^row //p' "$TORQWIN_TRACE" >"$OUT/rows.txt"
sed -n 's/^MAKER: menu "\(.*\)": \(.*\)$/\1\n\2/p' "$OUT/shell.log" >"$OUT/program-texts.txt"
grep -qF "$P0100" "$VEHICLE_SOURCES/${CODE}_DTC.DB.src" || fail "no $CODE trouble-code texts in $VEHICLE_SOURCES"
QT_QPA_PLATFORM=offscreen "$GLYPH_CHECK" --language-file "$WORK/home/SysString/STRRES.$LOWER" \
  "$OUT/rows.txt" "$OUT/program-texts.txt" "$VEHICLE_SOURCES/${CODE}_DTC.DB.src" \
  "$VEHICLE_SOURCES/${CODE}_DS.DB.src" "$VEHICLE_SOURCES/${CODE}_TXT.DB.src" | tee "$OUT/glyph-check.txt" ||
  fail "texts drawn without glyphs"
echo "language_walk: passed in $CODE at $SIZE; screenshots in $SHOTS"
