#!/usr/bin/env bash
# Builds the shell and runs it on the bundled demo program folder, with a simulated VCI on a
# pseudo-terminal, the demo software server on 127.0.0.1 for the store and the client update, and
# the demo feedback server (FTP on 127.0.0.1) that the feedback screen uploads to.
# Usage: bash scripts/demo.sh
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the shell runs under Xvfb for
# TORQWIN_DEMO_SECONDS (default 60) and a screenshot is saved to build/release/demo-screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

BUILD=build/release
DEMO=$PWD/$BUILD/demo
SHELL_BIN=$PWD/$BUILD/src/ui/app/torqwin
RUN=$(mktemp -d)
cleanup() {
  [ -n "${SIM:-}" ] && kill "$SIM" 2>/dev/null || true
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

# The demo software server on 127.0.0.1: the software store and the client update of the demo
# folder talk to it ("COMMON\SERVER" is pointed at it). Without it the demo still runs; the store
# then says "Login server failed!".
export NO_PROXY=127.0.0.1,localhost no_proxy=127.0.0.1,localhost
/usr/bin/python3 "$BUILD/demo-server/demo_server.py" --catalogue "$BUILD/demo-server/catalogue.json" \
  --files "$BUILD/demo-server/files" --ready-file "$RUN/server" >/dev/null 2>&1 &
SERVER=$!
for _ in $(seq 100); do [ -s "$RUN/server" ] && break; sleep 0.05; done
if PORT=$(sed -n 's/^PORT //p' "$RUN/server" 2>/dev/null) && [ -n "$PORT" ]; then
  /usr/bin/python3 "$BUILD/demo-server/demo_server.py" --configure "$DEMO/Config.xml" --port "$PORT"
  echo "Demo software server on http://127.0.0.1:$PORT/"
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

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  status=0
  "$SHELL_BIN" --home "$DEMO" || status=$?
  exit $status
fi

# No display: the shell runs in a virtual one (Xvfb) for TORQWIN_DEMO_SECONDS (default 60) and a
# screenshot of the main page is saved, so the demo can be checked on a machine without a screen.
SECONDS_TO_RUN=${TORQWIN_DEMO_SECONDS:-60}
SHOT=$PWD/$BUILD/demo-screenshot.png
echo "No display: running the shell under Xvfb for ${SECONDS_TO_RUN}s; screenshot: $SHOT"
exec 5>"$RUN/display"
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
for _ in $(seq 100); do [ -s "$RUN/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$RUN/display")"
TORQWIN_TRACE="$RUN/trace" "$SHELL_BIN" --home "$DEMO" &
SHELL_PID=$!
for _ in $(seq 300); do grep -q "^screen 286$" "$RUN/trace" 2>/dev/null && break; sleep 0.1; done
sleep 1
import -window root "$SHOT" 2>/dev/null && echo "Saved $SHOT"
end=$((SECONDS + SECONDS_TO_RUN))
while kill -0 "$SHELL_PID" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.5; done
kill "$SHELL_PID" 2>/dev/null || true
wait "$SHELL_PID" 2>/dev/null || true
kill "$XVFB" 2>/dev/null || true
