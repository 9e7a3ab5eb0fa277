#!/usr/bin/env bash
# Builds the shell and runs it on the bundled demo program folder, with a simulated VCI and a
# simulated OBD-II adapter on pseudo-terminals, the demo software server on 127.0.0.1 for the
# store and the client update, and the demo feedback server (FTP on 127.0.0.1) that the feedback
# screen uploads to.
# Usage: bash scripts/demo.sh
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the end-to-end walk (tests/e2e/demo_walk)
# drives the shell under Xvfb through every screen of the demo vehicle, once in the 1024 x 700
# window and once filling a 1920 x 1080 screen, and saves a screenshot of each screen into
# build/release/demo-walk/shots/<size>/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

BUILD=build/release
DEMO=$PWD/$BUILD/demo
SHELL_BIN=$PWD/$BUILD/src/ui/app/torqwin

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  # No display: the end-to-end walk runs the shell in a virtual one, with its own simulated VCI
  # and a copy of the demo folder, keyboard only.
  OUT=$PWD/$BUILD/demo-walk
  for size in 1024x700 1920x1080; do
    echo "No display: walking the demo vehicle through its screens under Xvfb at $size"
    bash tests/e2e/demo_walk/demo_walk.sh "$SHELL_BIN" "$DEMO" "$OUT" "$size"
  done
  echo "Screenshots of every screen: $OUT/shots/1024x700/ and $OUT/shots/1920x1080/"
  exit 0
fi

RUN=$(mktemp -d)
cleanup() {
  [ -n "${SIM:-}" ] && kill "$SIM" 2>/dev/null || true
  [ -n "${ELM:-}" ] && kill "$ELM" 2>/dev/null || true
  [ -n "${SERVER:-}" ] && kill "$SERVER" 2>/dev/null || true
  [ -n "${FTP:-}" ] && kill "$FTP" 2>/dev/null || true
  rm -rf "$RUN"
}
trap cleanup EXIT

# The simulated VCI: a real process behind a pseudo-terminal; the link library reaches it
# through TORQWIN_VCI_DEVICE.
"$DEMO/torqwin-vcisim" --pty --ready-file "$RUN/vci" --pages 8:0 >/dev/null &
SIM=$!
for _ in $(seq 100); do [ -s "$RUN/vci" ] && break; sleep 0.05; done
export TORQWIN_VCI_DEVICE=$(sed -n 's/^PTY //p' "$RUN/vci")
echo "Simulated VCI on $TORQWIN_VCI_DEVICE"

# The simulated OBD-II adapter (an ELM327 on a car with two control units) for the OBD-II make on
# the America page; TORQWIN_OBD_DEVICE stands in for the make's adapter settings (docs/obd.md).
"$DEMO/torqwin-elmsim" --pty --ready-file "$RUN/elm" >/dev/null &
ELM=$!
for _ in $(seq 100); do [ -s "$RUN/elm" ] && break; sleep 0.05; done
export TORQWIN_OBD_DEVICE=$(sed -n 's/^PTY //p' "$RUN/elm")
echo "Simulated OBD-II adapter on $TORQWIN_OBD_DEVICE"

# The demo software server on 127.0.0.1: the software store and the client update of the demo
# folder talk to it ("COMMON\SERVER" is pointed at it). Without it the demo still runs; the store
# then says "Login server failed!".
# It signs every package with a key made for this run (kept in $RUN, removed at the end); the demo
# folder gets its public key ("COMMON\SERVER" / "PUBKEY"), so the shell installs signed packages only.
export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
openssl genpkey -algorithm ed25519 -out "$RUN/sign.pem" 2>/dev/null
PUBKEY=$(openssl pkey -in "$RUN/sign.pem" -pubout -outform DER | tail -c 32 | od -An -tx1 | tr -d ' \n')
/usr/bin/python3 "$BUILD/demo-server/demo_server.py" --catalogue "$BUILD/demo-server/catalogue.json" \
  --files "$BUILD/demo-server/files" --sign-key "$RUN/sign.pem" --ready-file "$RUN/server" >/dev/null 2>&1 &
SERVER=$!
for _ in $(seq 100); do [ -s "$RUN/server" ] && break; sleep 0.05; done
if PORT=$(sed -n 's/^PORT //p' "$RUN/server" 2>/dev/null) && [ -n "$PORT" ]; then
  /usr/bin/python3 "$BUILD/demo-server/demo_server.py" --configure "$DEMO/Config.xml" --port "$PORT" \
    --public-key "$PUBKEY"
  echo "Demo software server on http://127.0.0.1:$PORT/ (packages signed, key $PUBKEY)"
else
  echo "The demo software server did not start; the store and the client update stay offline"
fi

# The demo feedback server: FTP on 127.0.0.1 with an account made up for this run; what the
# feedback screen sends lands in build/release/demo-feedback/<serial number>/<vehicle>/.
FEEDBACK_ROOT=$PWD/$BUILD/demo-feedback
FTP_USER=demo
FTP_PASSWORD=$(/usr/bin/python3 -c 'import secrets; print(secrets.token_urlsafe(12))')
/usr/bin/python3 "$BUILD/demo-server/demo_ftp_server.py" --root "$FEEDBACK_ROOT" --user "$FTP_USER" \
  --password "$FTP_PASSWORD" --ready-file "$RUN/ftp" >/dev/null 2>&1 &
FTP=$!
for _ in $(seq 100); do [ -s "$RUN/ftp" ] && break; sleep 0.05; done
if FTP_PORT=$(sed -n 's/^PORT //p' "$RUN/ftp" 2>/dev/null) && [ -n "$FTP_PORT" ]; then
  chmod 600 "$DEMO/Config.xml"  # it now holds a password; the shell keeps these bits when it writes
  /usr/bin/python3 "$BUILD/demo-server/demo_ftp_server.py" --configure "$DEMO/Config.xml" --port "$FTP_PORT" \
    --user "$FTP_USER" --password "$FTP_PASSWORD"
  echo "Demo feedback server on ftp://127.0.0.1:$FTP_PORT/ (files arrive in $FEEDBACK_ROOT)"
else
  echo "The demo feedback server did not start; the feedback screen cannot upload"
fi

status=0
"$SHELL_BIN" --home "$DEMO" || status=$?
exit $status
