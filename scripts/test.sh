#!/usr/bin/env bash
# Builds everything under AddressSanitizer and UndefinedBehaviorSanitizer and runs every test,
# builds and checks the Debian package (scripts/package.sh), then gives each libFuzzer target a
# short run, then builds the Windows build and runs its tests under Wine (scripts/test-windows.sh).
# Usage: bash scripts/test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

JOBS=${JOBS:-$(nproc)}
# The sanitizer, fuzz and Windows builds take about 8 GB together: say so at once when the disk is
# short, instead of failing a link an hour in.
free_kb=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [ -n "$free_kb" ] && [ "$free_kb" -lt $((8 * 1024 * 1024)) ]; then
  echo "warning: only $((free_kb / 1024)) MB free on $(df -P . | awk 'NR == 2 { print $6 }'); the builds need about 8 GB" >&2
fi
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$JOBS"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Named IPC objects of this run stay apart from any shell the user is running.
export TORQWIN_IPC_NAMESPACE="torqwin-test-$$"

status=0
ctest --preset ci -j "$JOBS" || status=$?

# The Debian package of the tree just tested, unpacked into a temporary root, its shell started
# there with a fresh HOME (scripts/package.sh alone makes the optimised package).
if [ "${TORQWIN_SKIP_PACKAGE:-0}" != "1" ]; then
  bash scripts/package.sh build/ci || status=1
fi

if [ "${TORQWIN_SKIP_FUZZ:-0}" != "1" ]; then
  bash scripts/fuzz.sh "${FUZZ_SECONDS:-10}" || status=1
fi

# The Windows build of the core, the platform layer and the tools, its tests under Wine
# (scripts/test-windows.sh; about five minutes on a clean machine with three jobs).
if [ "${TORQWIN_SKIP_WINDOWS:-0}" != "1" ]; then
  JOBS="$JOBS" bash scripts/test-windows.sh || status=1
fi
exit $status
