#!/usr/bin/env bash
# Times a rotamint-cli command as a whole process against `cat` of the three data files, in
# alternating runs, and prints the median of the pairwise CPU-time ratios (perf's task-clock:
# the milliseconds the process was on a CPU, start-up included).
#   bench/cli_vs_cat.sh DATA_DIR RUNS -- build/cli/rotamint-cli on-duty 2030-06-03
# The command runs with --data DATA_DIR prepended; its output goes to /dev/null, as cat's does.
set -euo pipefail
data=$1 runs=$2
shift 3
cpu() {  # milliseconds on a CPU of one run
  perf stat -x, -e task-clock -o /tmp/cli_vs_cat.$$ -- "$@" > /dev/null 2>&1 || true
  awk -F, '/task-clock/ { print $1 }' /tmp/cli_vs_cat.$$
}
ratios=()
for _ in $(seq "$runs"); do
  a=$(cpu "$1" --data "$data" "${@:2}")
  b=$(cpu cat "$data/calender.txt" "$data/member.txt" "$data/toban.txt")
  ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
done
rm -f /tmp/cli_vs_cat.$$
printf '%s\n' "${ratios[@]}" | sort -n | awk '{ r[NR] = $1 } END { printf "median cpu ratio %.2f (min %.2f, max %.2f, %d pairs)\n", r[int((NR + 1) / 2)], r[1], r[NR], NR }'
