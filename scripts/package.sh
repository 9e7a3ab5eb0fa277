#!/usr/bin/env bash
# Builds the Debian package (an optimised build without tests, build/package), unpacks it into a
# temporary root and checks the installed shell there (scripts/check-installed.sh).
# Usage: bash scripts/package.sh           the package is left in build/package/dist/
#        bash scripts/package.sh <tree>    packs an existing build tree instead (the test command
#                                          packs its sanitizer build this way to save a second build)
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
TREE=${1:-}
if [ -z "$TREE" ]; then
  cmake --preset package >/dev/null
  cmake --build --preset package -j "$JOBS"
  TREE=build/package
fi
DIST=$PWD/$TREE/dist
rm -rf "$DIST"
cpack --config "$TREE/CPackConfig.cmake" -B "$DIST" >/dev/null
DEB=$(ls "$DIST"/torqwin_*.deb)
echo "Package: $DEB"
dpkg-deb --field "$DEB" Package Version Depends

ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
dpkg-deb -x "$DEB" "$ROOT"
bash scripts/check-installed.sh "$ROOT" "$TREE/check"
