#!/usr/bin/env bash
# Runs one share of a Qt test's cases: every SHARES-th case (a function, or a row of one), starting
# with the SHARE-th. Tests that mostly wait (for timers, the file system) run in shares side by side.
# Usage: qtest_share.sh TEST_PROGRAM SHARE SHARES
set -euo pipefail
program="$1" share="$2" shares="$3"
# -datatags prints "Class function" or "Class function row" for each case.
mapfile -t cases < <("$program" -datatags 2>/dev/null | awk '{
  row = $0
  sub(/^[^ ]+ [^ ]+ ?/, "", row)
  print row == "" ? $2 : $2 ":" row
}')
[ ${#cases[@]} -gt 0 ] || { echo "no cases in $program" >&2; exit 1; }
picked=()
for ((i = share - 1; i < ${#cases[@]}; i += shares)); do
  picked+=("${cases[i]}")
done
exec "$program" "${picked[@]}"
