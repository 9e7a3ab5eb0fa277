#!/usr/bin/env bash
# Builds the Debian package (an optimised build without tests, build/package), unpacks it into a
# temporary root and checks the installed shell there (scripts/check-installed.sh).
# Usage: bash scripts/package.sh      the package is left in build/package/dist/
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
cmake --preset package >/dev/null
cmake --build --preset package -j "$JOBS"
DIST=$PWD/build/package/dist
rm -rf "$DIST"
cpack --config build/package/CPackConfig.cmake -B "$DIST" >/dev/null
DEB=$(ls "$DIST"/torqwin_*.deb)
echo "Package: $DEB"
dpkg-deb --field "$DEB" Package Version Depends

ROOT=$(mktemp -d)
trap 'rm -rf "$ROOT"' EXIT
dpkg-deb -x "$DEB" "$ROOT"
bash scripts/check-installed.sh "$ROOT" build/package/check
