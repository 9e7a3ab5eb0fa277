#!/usr/bin/env bash
# Builds the shell and runs it on the bundled demo program folder, with a simulated VCI on a
# pseudo-terminal. Usage: bash scripts/demo.sh
# Without a display (no DISPLAY or WAYLAND_DISPLAY) the shell runs under Xvfb; set
# TORQWIN_DEMO_SECONDS to end such a run after that many seconds.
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

run_shell() { "$SHELL_BIN" --home "$DEMO"; }
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running the shell under Xvfb."
  if [ -n "${TORQWIN_DEMO_SECONDS:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x800x24" timeout "$TORQWIN_DEMO_SECONDS" "$SHELL_BIN" --home "$DEMO" || true
  else
    xvfb-run -a -s "-screen 0 1280x800x24" "$SHELL_BIN" --home "$DEMO"
  fi
else
  run_shell
fi
