#!/usr/bin/env bash
# Times zelvar-swap against a perl one-liner doing the same swap on the benchmarks' generated
# 1,000,000-line Shift-JIS text; prints the median of 3 runs each and the ratio.
# Usage: bench/filter_vs_perl.sh BUILD_FOLDER
set -euo pipefail
build="${1:-build}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

cmake --build "$build" --target zelvar-swap zelvar_bench_text >/dev/null
"$build/bench/zelvar_bench_text" "$work/text.txt"

# The same rule as far as a regular expression goes: split at the first '=', trim blanks (bytes
# up to 0x20), move one trailing ';' to the end, refuse an empty side; CR LF line breaks.
perl_swap='chomp; s/\r$//;
  if (/^([^=]*)=(.*)$/s) {
    my ($l, $r, $s) = ($1, $2, "");
    $l =~ s/^[\x00-\x20]+|[\x00-\x20]+$//g; $r =~ s/^[\x00-\x20]+|[\x00-\x20]+$//g;
    if ($r =~ s/;$//) { $s = ";"; $r =~ s/[\x00-\x20]+$//; }
    $_ = "$r=$l$s" if $l ne "" && $r ne "";
  }
  $_ .= "\r\n";'

median() { sort -n | sed -n 2p; }
run_times() {
  for _ in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" >"$work/out" 2>/dev/null
    end=$(date +%s.%N)
    echo "$end - $start" | bc
  done | median
}

filter=$(run_times "$build/filter/zelvar-swap" "$work/text.txt")
perl=$(run_times perl -ne "$perl_swap print" "$work/text.txt")
printf 'zelvar-swap: %.3f s   perl: %.3f s   perl / zelvar-swap: %.1f x (median of 3, %s bytes)\n' \
  "$filter" "$perl" "$(echo "$perl / $filter" | bc -l)" "$(stat -c %s "$work/text.txt")"
