#!/usr/bin/env bash
# Installs what is missing, builds and runs every test (ctest), then runs each test program once more in
# one process with its tests in a random order, so that no test depends on what another left behind.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/e2e-deps.sh
scripts/build.sh "$@"
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 600

export QT_QPA_PLATFORM=offscreen
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
passed=0
failed=0
for program in tests/test_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  if timeout --kill-after=10 900 "$program" --gtest_shuffle >"$log" 2>&1; then
    passed=$((passed + 1))
  else
    # The seed in the output repeats the order: --gtest_shuffle --gtest_random_seed=SEED.
    cat "$log"
    echo "shuffled: $program FAILED"
    failed=$((failed + 1))
  fi
done
echo "test programs in one process, shuffled:"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
