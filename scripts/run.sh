#!/usr/bin/env bash
# Installs what is missing, builds the program (only its own target: the tests and benchmarks are built
# by scripts/test.sh) and starts Talvesk. Without a display it runs on the offscreen platform.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
[ -f build/CMakeCache.txt ] || cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target talvesk -j "$(nproc)"
# The own port is below 1024: the program needs the capability to bind it unless it runs as root.
if [ "$(id -u)" -ne 0 ] && ! getcap build/talvesk 2>/dev/null | grep -q cap_net_bind_service; then
  sudo setcap cap_net_bind_service=+ep build/talvesk
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: Talvesk runs on the offscreen platform (no window is visible)." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec build/talvesk
