#!/usr/bin/env bash
# Prints the figures of a benchmark run as one table, with the machine they came from.
# Usage: bench/table.sh FIGURES.tsv [NAME.json ...]; the .json files are Google Benchmark output.
set -euo pipefail
figures=$1
shift
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
[ -f "$figures" ] && cat "$figures" >"$rows"
for out in "$@"; do
  name=$(basename "$out" .json)
  # Google Benchmark's JSON output, one member a line: each run's name, time and unit; of
  # repeated runs only the mean.
  awk -v b="${name#bench_}" '
    function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
    /^ *"name":/ { n = value($0); t = ""; u = ""; ips = ""; agg = "" }
    /^ *"real_time":/ { t = value($0) }
    /^ *"time_unit":/ { u = value($0) }
    /^ *"items_per_second":/ { ips = value($0) }
    /^ *"aggregate_name":/ { agg = value($0) }
    /^ *}/ && n != "" {
      if (agg == "" || agg == "mean")
        printf "%s\t%s\t%s\t%s\t%s\n", b, n, t, u, ips != "" ? sprintf("%.3g items/s", ips) : ""
      n = ""
    }' "$out" >>"$rows"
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
