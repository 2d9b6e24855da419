#!/usr/bin/env bash
# Installs what is missing, builds and starts Talvesk. Without a display it runs on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
# The own port is below 1024: the program needs the capability to bind it unless it runs as root.
if [ "$(id -u)" -ne 0 ] && ! getcap build/talvesk 2>/dev/null | grep -q cap_net_bind_service; then
  sudo setcap cap_net_bind_service=+ep build/talvesk
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: Talvesk runs on the offscreen platform (no window is visible)." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec build/talvesk
