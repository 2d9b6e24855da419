#!/usr/bin/env bash
# Installs what is missing, builds and starts Talvesk. Without a display it runs on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: Talvesk runs on the offscreen platform (no window is visible)." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec build/talvesk
