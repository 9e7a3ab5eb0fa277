#!/usr/bin/env bash
# The demo's client update end to end under Xvfb: the demo software server signs its packages with
# a key made for this run and the program folder carries the public key; the real shell offers the
# newer client once its main page is up, Yes opens the Update page, a click on Update downloads
# "Client\Tracmon_V9.0.exe" with its signature, the real updater installs it after the shell has
# ended and starts the shell again, which is then at version 9.0 and offers nothing; the store then
# installs Korsa, signed as well.
# usage: client_update.sh <shell> <demo folder> <output folder>
set -euo pipefail
SHELL_BIN=$1
DEMO_SRC=$2
OUT=$3
SERVER_DIR=$(dirname "$DEMO_SRC")/demo-server
STEP_TIMEOUT=${STEP_TIMEOUT:-60}
rm -rf "$OUT"
mkdir -p "$OUT/shots"

SHOTS=$OUT/shots
source "$(dirname "${BASH_SOURCE[0]}")/../walk_lib.sh"
walk_start client_update update 1024x700 "$DEMO_SRC"
export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
HOME_DIR=$WORK/home

fail_details() { echo "--- updater"; cat "$HOME_DIR/Update/Update.log" 2>/dev/null || true; }
# A screenshot half a second after the step's trace line.
shot() { sleep 0.5; import -window root "$SHOTS/$1.png"; }

openssl genpkey -algorithm ed25519 -out "$WORK/sign.pem" 2>/dev/null
PUBKEY=$(openssl pkey -in "$WORK/sign.pem" -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n')
/usr/bin/python3 "$SERVER_DIR/demo_server.py" --catalogue "$SERVER_DIR/catalogue.json" --files "$SERVER_DIR/files" \
  --sign-key "$WORK/sign.pem" --ready-file "$WORK/server" --log "$OUT/requests.log" >"$OUT/server.log" 2>&1 &
PIDS+=($!)
for _ in $(seq 100); do [ -s "$WORK/server" ] && break; sleep 0.05; done
PORT=$(sed -n 's/^PORT //p' "$WORK/server")
[ -n "$PORT" ] || fail "the demo software server did not start"
/usr/bin/python3 "$SERVER_DIR/demo_server.py" --configure "$HOME_DIR/Config.xml" --port "$PORT" --public-key "$PUBKEY"
grep -q 'VERSION VERSION="8.9"' "$HOME_DIR/Config.xml" || fail "the demo folder is not at version 8.9"

walk_start_shell "$HOME_DIR"
wait_for "$TORQWIN_TRACE" "screen 286"
wait_for "$TORQWIN_TRACE" "message box"          # the offer, once the server has answered
shot 01-offer
xdotool key Return                                 # Yes
wait_for "$TORQWIN_TRACE" "screen 295"
wait_for "$OUT/requests.log" "/api/soft/softInfo?softwareUploadid=401&flag=2" 2   # the page's own check
shot 02-update-page
xdotool mousemove 690 605 click 1                  # Update
deadline=$((SECONDS + STEP_TIMEOUT))
while kill -0 "$SHELL_PID" 2>/dev/null; do         # the shell ends for the updater
  [ $SECONDS -ge $deadline ] && fail "the shell did not hand over to the updater"
  sleep 0.1
done
SHELL_PID=""                                       # the shell the updater starts is not this walk's
wait_for "$TORQWIN_TRACE" "screen 286" 2           # started again by the updater
grep -q 'VERSION VERSION="9.0"' "$HOME_DIR/Config.xml" || fail "the client version is not 9.0"
[ -f "$HOME_DIR/CHANGES.txt" ] || fail "the package's files are not installed"
grep -qxF "/myweb/client/Client/Tracmon_V9.0.exe" "$OUT/requests.log" || fail "the package was not asked for at its address"
grep -qxF "/myweb/client/Client/Tracmon_V9.0.exe.sig" "$OUT/requests.log" || fail "no signature was asked for"
grep -q "installed Tracmon_V9.0.7z" "$HOME_DIR/Update/Update.log" || fail "the updater did not install"
shot 03-restarted
sleep 2
[ "$(grep -cxF "message box" "$TORQWIN_TRACE")" -eq 1 ] || fail "the new version was offered again"

# The store with signatures on: Korsa (the third item) installs by keyboard.
xdotool key Right Right Return                     # the online store tile
wait_for "$TORQWIN_TRACE" "screen 446"
wait_for "$OUT/requests.log" "/api/soft/softList?serialNumber=TQ12345678&languageCode=EN&iType=2&subType=1"
sleep 1
xdotool key Down Down Return                       # Korsa's download mark
deadline=$((SECONDS + STEP_TIMEOUT))
until [ -f "$HOME_DIR/SCAN/EUROPE/KORSA/EN/MAKER.exe" ]; do
  [ $SECONDS -ge $deadline ] && fail "Korsa was not installed"
  sleep 0.1
done
grep -qxF "/myweb/soft/KORSA/Scan_VEHICLE_KORSA_V2.00.7z.sig" "$OUT/requests.log" || fail "Korsa's signature was not asked for"
shot 04-store-signed-install
echo "client_update: passed; screenshots in $OUT/shots"
