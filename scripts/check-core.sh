#!/usr/bin/env bash
# Builds the library talvesk_core alone, in build-core/, and fails when any of its sources reaches a
# header of Qt Gui, Qt Widgets or Qt Print Support, directly or by way of another header, or when it
# calls anything outside itself but Qt Core and the system's libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-core
cmake -S . -B "$dir" -G Ninja -DTALVESK_TESTS=OFF -DTALVESK_BENCH=OFF "$@" >/dev/null
cmake --build "$dir" --target talvesk_core -j "$(nproc)"
# Linked whole, it must leave no symbol undefined: nothing of it calls into the windows' library.
cmake --build "$dir" --target talvesk_core_whole
objects=$(ninja -C "$dir" -t targets all | grep -o '^CMakeFiles/talvesk_core\.dir/[^:]*\.o' || true)
if [ -z "$objects" ]; then
  echo "check-core: no objects of talvesk_core found" >&2
  exit 1
fi
# shellcheck disable=SC2086
found=$(ninja -C "$dir" -t deps $objects |
  awk '/^[^ ].*: #deps/ { obj = $1; next }
       /\/qt6\/(QtGui|QtWidgets|QtPrintSupport)\// { if (!(obj in seen)) { seen[obj] = 1; print obj " " $1 } }')
if [ -n "$found" ]; then
  echo "check-core: talvesk_core reaches window headers (object, first such header):" >&2
  echo "$found" >&2
  exit 1
fi
echo "check-core: talvesk_core builds and links alone on Qt Core"
