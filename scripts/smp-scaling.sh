#!/bin/bash
# Time to depth and nodes per second of the bench on 1, 2, 4 and 8 threads
# (or the counts given), with the release program alone:
#
#   scripts/smp-scaling.sh [ROUNDS] [THREADS ...]
#   SMP_SETTINGS="smpsn 1000" scripts/smp-scaling.sh 3 1 8
#
# Each round runs every thread count once, so that a machine whose speed
# drifts spreads the drift over all of them; the table gives the means.
# SMP_SETTINGS holds commands sent before "mt" (one per line).
set -euo pipefail

cd "$(dirname "$0")/.."
program="$PWD/build/release/zabrel"
[ -x "$program" ] || { echo "build the release program first (make build)" >&2; exit 1; }

rounds=${1:-3}
shift || true
if [ $# -gt 0 ]; then threads=("$@"); else threads=(1 2 4 8); fi
settings=${SMP_SETTINGS:-}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

results="$work/runs"
for round in $(seq "$rounds"); do
  for t in "${threads[@]}"; do
    out=$(printf 'ponder off\n%s\nmt %d\nbench\nquit\n' "$settings" "$t" | "$program" 2>/dev/null)
    time=$(sed -n 's/.*Total elapsed time: \([0-9.]*\).*/\1/p' <<<"$out")
    nodes=$(sed -n 's/.*Total nodes: \([0-9]*\).*/\1/p' <<<"$out")
    [ -n "$time" ] && [ -n "$nodes" ] || { echo "round $round, $t threads: no bench totals" >&2; exit 1; }
    echo "round $round: $t threads, $time s, $nodes nodes"
    echo "$t $time $nodes" >>"$results"
  done
done

echo
echo "cores: $(nproc)${settings:+, settings: $(tr '\n' ' ' <<<"$settings")}"
awk '
  { t[$1] += $2; n[$1] += $3; k[$1]++ }
  END {
    printf "%7s %5s %10s %12s %10s %9s %10s\n", "threads", "runs", "time (s)", "nodes", "nps", "speed-up", "nps ratio"
    one_time = k[1] ? t[1] / k[1] : 0; one_nps = k[1] ? n[1] / t[1] : 0
    for (c in t) order[c + 0] = c
    for (c = 1; c <= 1024; c++) {
      if (!(c in order)) continue
      mean_time = t[c] / k[c]; nps = n[c] / t[c]
      printf "%7d %5d %10.2f %11.1fM %9.2fM", c, k[c], mean_time, n[c] / k[c] / 1e6, nps / 1e6
      if (one_time > 0) printf " %9.2f %10.2f", one_time / mean_time, nps / one_nps
      printf "\n"
    }
  }' "$results"
