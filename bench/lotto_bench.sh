#!/usr/bin/env bash
# zet-cf lotto on a generated list of one million people, on one core: rows per second and peak
# memory, over several runs; the same on a tenth of the list shows that memory does not grow
# with it. Usage: bench/lotto_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-7}
cf=$build/bin/zet-cf
[ -x "$cf" ] || { echo "no $cf: build first" >&2; exit 1; }
data=$build/bench-data
mkdir -p "$data"

measure() {  # rows, list
  local rows=$1 list=$2 out
  local -a rates=() peaks=()
  for ((k = 0; k < runs; k++)); do
    # Exit status 1 is expected: a real list has some bad rows.
    out=$( { /usr/bin/time -f '%e %M' taskset -c 0 "$cf" lotto "$list" -o /dev/null || true; } 2>&1 |
      tail -1)
    rates+=("$(awk -v r="$rows" -v s="${out% *}" 'BEGIN { printf "%d", r / s }')")
    peaks+=("${out#* }")
  done
  local sorted best median peak
  sorted=$(printf '%s\n' "${rates[@]}" | sort -n)
  best=$(tail -1 <<<"$sorted")
  median=$(sed -n "$(((runs + 1) / 2))p" <<<"$sorted")
  peak=$(printf '%s\n' "${peaks[@]}" | sort -n | tail -1)
  printf '%9d rows: median %7d rows/s, best %7d rows/s, peak memory %6d KB (%d runs)\n' \
    "$rows" "$median" "$best" "$peak" "$runs"
}

for rows in 100000 1000000; do
  list=$data/people-$rows.csv
  [ -s "$list" ] || python3 "$root/bench/make_people.py" "$root/data/places.csv" "$rows" >"$list"
  measure "$rows" "$list"
done
