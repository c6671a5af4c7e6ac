#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build for SECONDS each, from its committed corpus; new
# inputs go to a work corpus in the build directory, a crash to BUILD/crash-NAME-*.
# Usage: tests/fuzz/run.sh BUILD SECONDS
set -euo pipefail
build=$1 seconds=$2
src=$(cd "$(dirname "$0")" && pwd)
status=0
for target in "$build"/fuzz/fuzz_*; do
  name=${target##*/fuzz_}
  work=$build/corpus/$name
  mkdir -p "$work"
  log=$build/fuzz-$name.log
  if "$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/crash-$name-" "$work" "$src/corpus/$name" >"$log" 2>&1; then
    printf '%-12s %s\n' "$name" "$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" |
      grep -o '[0-9]*$') runs, no finding"
  else
    printf '%-12s FOUND A FAULT, see %s\n' "$name" "$log"
    tail -30 "$log"
    status=1
  fi
done
exit $status
