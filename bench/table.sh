#!/usr/bin/env bash
# Prints the figures of a benchmark run as one table, with the machine they came from.
# Usage: bench/table.sh FIGURES.tsv [NAME.csv ...]; the .csv files are Google Benchmark output.
set -euo pipefail
figures=$1
shift
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
[ -f "$figures" ] && cat "$figures" >"$rows"
for csv in "$@"; do
  name=$(basename "$csv" .csv)
  # name,iterations,real_time,cpu_time,time_unit,bytes_per_second,items_per_second,...
  awk -F, -v b="${name#bench_}" 'seen && $1 !~ /_(stddev|cv|median)"$/ {
      gsub(/"/, "", $1)
      base = $7 != "" ? sprintf("%.3g items/s", $7) : ""
      printf "%s\t%s\t%.6g\t%s\t%s\n", b, $1, $3, $5, base
    }
    /^name,/ { seen = 1 }' "$csv" >>"$rows"
done
cpu=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
echo
echo "Figures of $(date -u +%Y-%m-%d), on $(nproc) CPUs ($cpu):"
echo
# Values of 100 and more without decimals, smaller ones with three significant digits.
awk -F'\t' -v OFS='\t' '{ $3 = $3 >= 100 || $3 <= -100 ? sprintf("%.0f", $3) : sprintf("%.3g", $3); print }' \
  "$rows" >"$rows.fmt" && mv "$rows.fmt" "$rows"
awk -F'\t' 'NR == FNR { for (i = 1; i <= 5; i++) if (length($i) > w[i]) w[i] = length($i); next }
  FNR == 1 {
    h[1] = "benchmark"; h[2] = "figure"; h[3] = "value"; h[4] = "unit"; h[5] = "baseline (same run) or note"
    for (i = 1; i <= 5; i++) if (length(h[i]) > w[i]) w[i] = length(h[i])
    printf "| %-*s | %-*s | %*s | %-*s | %-*s |\n", w[1], h[1], w[2], h[2], w[3], h[3], w[4], h[4], w[5], h[5]
    printf "|-%s-|-%s-|-%s:|-%s-|-%s-|\n", dash(w[1]), dash(w[2]), dash(w[3]), dash(w[4]), dash(w[5])
  }
  { printf "| %-*s | %-*s | %*s | %-*s | %-*s |\n", w[1], $1, w[2], $2, w[3], $3, w[4], $4, w[5], $5 }
  function dash(n,   s) { s = ""; while (n-- > 0) s = s "-"; return s }' "$rows" "$rows"
