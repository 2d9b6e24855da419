#!/usr/bin/env bash
# Installs what only the end-to-end tests need: samba, for the test that browses an SMB server. Its
# services are kept from starting while it installs; the test starts its own smbd and nmbd inside a
# network namespace of its own. Safe to run again.
set -euo pipefail
dpkg-query -W -f='${Status}' samba 2>/dev/null | grep -q 'install ok installed' && exit 0
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
policy=/usr/sbin/policy-rc.d
saved=""
if [ -e "$policy" ]; then
  saved="$(mktemp)"
  $SUDO cp -p "$policy" "$saved"
fi
restore() {
  if [ -n "$saved" ]; then
    $SUDO cp -p "$saved" "$policy"
    rm -f "$saved"
  else
    $SUDO rm -f "$policy"
  fi
}
trap restore EXIT
printf '#!/bin/sh\n# No service starts while the test packages install.\nexit 101\n' | $SUDO tee "$policy" >/dev/null
$SUDO chmod 755 "$policy"
install() {
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=600 samba
}
install || { $SUDO apt-get update -q && install; }
