#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when any is missing.
# Runs apt-get as root, through sudo otherwise.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  libtinyxml2-dev libjsoncpp-dev libmcrypt-dev libssl-dev libcurl4-openssl-dev libarchive-dev libudev-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libgif-dev
  xvfb xauth xdotool x11-utils imagemagick fonts-dejavu-core fonts-noto-core fonts-noto-cjk
  python3 python3-pyftpdlib python3-dbusmock dbus dbus-x11 clang-format poppler-utils
  dpkg-dev file desktop-file-utils
  locales
  openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
