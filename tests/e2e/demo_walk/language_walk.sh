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
source "$(dirname "${BASH_SOURCE[0]}")/../walk_lib.sh"
walk_start "language_walk $CODE" lang "$SIZE" "$DEMO_SRC"
# The language a technician chose on the language page, as the restart finds it.
sed -i "s/CURMODE=\"EN\"/CURMODE=\"$CODE\"/" "$WORK/home/Config.xml"
grep -q "CURMODE=\"$CODE\"" "$WORK/home/Config.xml" || { echo "language_walk: Config.xml has no CURMODE"; exit 1; }
# On a larger screen the shell fills the work area, as demo_walk.sh sets it.
[ "$SIZE" = 1024x700 ] || sed -i 's/SCREENMODE="1"/SCREENMODE="0"/' "$WORK/home/Config.xml"

walk_start_vci
walk_start_shell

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
