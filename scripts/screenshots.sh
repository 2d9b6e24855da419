#!/usr/bin/env bash
# Screenshots of every window under a window manager (openbox) on Xvfb, 1280 x 900, into
# build/artifacts/screens, at 144 DPI into its folder 144dpi (or the folder given, with the test program
# given second). Exits 77 (skipped) when Xvfb or openbox is not installed.
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-build/artifacts/screens}"
program="${2:-build/tests/test_layout}"
command -v Xvfb >/dev/null && command -v openbox >/dev/null || { echo "Xvfb or openbox missing" >&2; exit 77; }
mkdir -p "$out"
rm -f "$out"/*.png
display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free display" >&2; exit 1; }
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
wm=""
cleanup() { [ -n "$wm" ] && kill "$wm" 2>/dev/null; kill "$xvfb" 2>/dev/null; wait 2>/dev/null || true; }
trap cleanup EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
DISPLAY="$display" openbox >/dev/null 2>&1 &
wm=$!
sleep 1
DISPLAY="$display" QT_QPA_PLATFORM=xcb TALVESK_SCREENSHOTS="$(realpath "$out")" \
  "$program" --gtest_filter='Screenshots.*'
# The same at 144 DPI, as a desktop set to 144 DPI gives Qt its fonts and twips.
mkdir -p "$out/144dpi"
rm -f "$out"/144dpi/*.png
DISPLAY="$display" QT_QPA_PLATFORM=xcb QT_FONT_DPI=144 QT_ENABLE_HIGHDPI_SCALING=0 \
  TALVESK_SCREENSHOTS="$(realpath "$out/144dpi")" "$program" --gtest_filter='Screenshots.*'
ls "$out" "$out/144dpi"
