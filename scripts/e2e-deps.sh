#!/usr/bin/env bash
# Installs what only the end-to-end tests need: samba, for the tests that browse an SMB server and copy
# into its shares, and smbclient, with which they read back what landed there. Its services are kept from
# starting while it installs; the tests start their own smbd and nmbd inside network namespaces of their
# own. Safe to run again.
set -euo pipefail
PACKAGES="samba smbclient"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -n "$missing" ] || exit 0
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
    -o DPkg::Lock::Timeout=600 $missing
}
install || { $SUDO apt-get update -q && install; }
