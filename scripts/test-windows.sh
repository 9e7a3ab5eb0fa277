#!/usr/bin/env bash
# The Windows build, tested under Wine: installs Debian's mingw-w64 cross compiler and Wine when
# missing, builds the third-party libraries from Debian's source packages (scripts/mingw-deps.sh),
# builds the `mingw` preset (the core, the platform layer, the command-line tools and their tests
# as .exe files) and runs its tests under Wine: the core unit tests, the platform layer's Win32
# tests and the display-channel process tests, where the test is the shell and a second Windows
# process is the diagnostic program (request 253 is answered byte for byte there).
# Usage: bash scripts/test-windows.sh        (JOBS=n for the build, 3 by default)
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(g++-mingw-w64-x86-64-posix wine64 xvfb cmake ninja-build make perl pkg-config dpkg-dev)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

JOBS=${JOBS:-3}
export JOBS
bash scripts/mingw-deps.sh

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset mingw "${launcher[@]}" >/dev/null
cmake --build --preset mingw -j "$JOBS"

# One private Wine prefix for the run. Its services are started once, by a persistent server and
# with their output away from the tests' pipes (a service that inherited a test's output would
# keep the test "running" until it ends).
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/torqwin-wine-XXXXXX")
export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
xvfb_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
# A private X display gives Wine a desktop, so the shell's window is a hidden top-level window as
# on Windows (without one it is a message-only window, which the tests then check instead).
unset DISPLAY TORQWIN_TEST_DESKTOP
display_file="$WINEPREFIX/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$display_file" ] && break; sleep 0.1; done
if [ -s "$display_file" ]; then
  export DISPLAY=":$(cat "$display_file")" TORQWIN_TEST_DESKTOP=1
else
  echo "test-windows: no X display; the message windows are tested as message-only windows" >&2
fi
wineserver -p
wine wineboot -i >/dev/null 2>&1 </dev/null || true
# Named objects of this run stay apart from anything else in the session.
export TORQWIN_IPC_NAMESPACE="torqwin-win-$$"

# Left out under Wine: cases that replace or delete a vehicle data file while a reader holds it
# open. Windows 10 does that the POSIX way; Wine, like older Windows, refuses while the file is
# open, so the case cannot show what it checks there.
LEFT_OUT='^(KeyedTextTest\.FindsFirstAndLastKeysAndLoadsASamePathOnce|VehicleDataTest\.DatNamesKeepTheirNameAndOnlyLowerCaseDatIsAKeyedTextFile|TextCacheTest\.(HoldsTheHundredMostRecentlyUsedTexts|MissesShareOneOpenOfTheTableUntilTheFileChanges|MissingTableIsLookedForOncePerDiagnosticProgram))$'

status=0
log=build/mingw/ctest-wine.log
# A case is run a second time only when it failed the first: once in many runs on a loaded
# machine a Wine process ends at once without a word; a real fault fails both times.
ctest --preset mingw -j "$JOBS" -E "$LEFT_OUT" --repeat until-pass:2 2>&1 | tee "$log" || status=$?
# The round trip between the two Windows processes must have run, not just been filtered away.
if ! grep -Eq 'ChannelProcessTest\.TextRequestAnswersUtf16AtOffsetFourAndKeepsHeader \.+ +Passed' "$log"; then
  echo "test-windows: the display-channel round trip (request 253) did not pass under Wine" >&2
  status=1
fi
exit $status
