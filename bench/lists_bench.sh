#!/usr/bin/env bash
# zet-cf lotto on a generated workbook of 100,000 people, on one core: workbook in, workbook
# out (the whole workbook is held in memory), rows per second and peak memory.
# Usage: bench/lists_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-3}
cf=$build/bin/zet-cf
[ -x "$cf" ] || { echo "no $cf: build first" >&2; exit 1; }
data=$build/bench-data
mkdir -p "$data"
rows=100000
book=$data/people-$rows.xlsx
[ -s "$book" ] || /usr/bin/python3 "$root/bench/make_workbook.py" "$root/data/places.csv" "$rows" "$book"

uptime
for target in out.xlsx out.csv; do
  walls=() peaks=()
  for ((k = 0; k < runs; k++)); do
    # Exit status 1 is expected: a real list has some bad rows.
    out=$( { /usr/bin/time -f '%e %U %S %M' taskset -c 0 "$cf" lotto "$book" -o "$data/$target" ||
      true; } 2>&1 | tail -1)
    read -r wall user sys peak <<<"$out"
    walls+=("$(awk -v r="$rows" -v s="$wall" 'BEGIN { printf "%d", r / s }')")
    peaks+=("$peak")
  done
  median=$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
  printf '%d-row .xlsx -> %s: %7d rows/s (median of %d), peak memory %6d KB\n' \
    "$rows" "$target" "$median" "$runs" "$peak"
done
