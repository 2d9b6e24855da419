#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs every fuzz/fuzz_* program for a
# bounded time: the first argument, in seconds per target (default 30), starting from the target's seeds
# where it has some. Fails when a target reports a crash, a leak, a slow input or running out of memory;
# its reproducer lands in build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
case "$seconds" in
'' | *[!0-9]* | 0)
  echo "usage: scripts/fuzz.sh [seconds per target, a whole number above 0]" >&2
  exit 2
  ;;
esac

build=build-fuzz
generator=()
if [ ! -f "$build/CMakeCache.txt" ] && command -v ninja >/dev/null; then
  generator=(-G Ninja)
fi
cmake -S . -B "$build" "${generator[@]}" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTALVESK_FUZZ=ON -DTALVESK_TESTS=OFF -DTALVESK_BENCH=OFF
cmake --build "$build" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
mkdir -p "$build/artifacts"
passed=0
failed=0
for source in fuzz/fuzz_*.cpp; do
  name="$(basename "$source" .cpp)"
  program="$build/$name"
  corpus="$(mktemp -d)"
  # Seeds are read, never written: new inputs go to the first folder only.
  seeds=()
  case "$name" in
  fuzz_settings) seeds=(tests/data/settings) ;;
  esac
  echo "fuzz: $name for $seconds s"
  # -max_total_time ends the run; the outer timeout only catches a target that ignores it.
  if timeout --kill-after=10 "$((seconds + 120))" "$program" -seed=1 -max_total_time="$seconds" \
    -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" \
    "$corpus" "${seeds[@]}"; then
    passed=$((passed + 1))
  else
    echo "fuzz: $name FAILED (exit $?)"
    failed=$((failed + 1))
  fi
  rm -rf "$corpus"
done

echo "fuzz targets, $seconds s each:"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
