#!/usr/bin/env bash
# Prints how many #include lines of each src/ folder (rows) name a header of each src/ folder (columns),
# the table of docs/ARCHITECTURE.md.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=(platform core messaging mainwindow receive attach archive app)
grep -rHo '^#include "[a-z]*/' src --include='*.cpp' --include='*.h' |
  awk -F'[/:"]' -v list="${folders[*]}" '
    BEGIN { n = split(list, f, " ") }
    { count[$2 "," $(NF - 1)]++ }
    END {
      printf "%-11s", ""
      for (j = 1; j <= n; j++) printf "%11s", f[j]
      printf "\n"
      for (i = 1; i <= n; i++) {
        printf "%-11s", f[i]
        for (j = 1; j <= n; j++) printf "%11d", count[f[i] "," f[j]]
        printf "\n"
      }
    }'
