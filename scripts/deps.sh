#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Talvesk need. Safe to run again.
# libsmbclient, libglib2.0-0 and libcanberra0 hold libsmbclient.so.0, libgio-2.0.so.0 and
# libcanberra.so.0, which the program opens at their first use rather than linking them.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6opengl6-dev
  libarchive-dev zlib1g-dev libcanberra-dev 7zip libarchive-tools
  libsmbclient-dev libglib2.0-dev shared-mime-info
  libsmbclient libglib2.0-0 libcanberra0
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-ipafont fonts-liberation2 xvfb xauth iproute2 libcap2-bin util-linux
  qt6-translations-l10n adwaita-icon-theme desktop-file-utils openbox libqt6svg6
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -q
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
