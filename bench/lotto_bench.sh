#!/usr/bin/env bash
# zet-cf lotto on a generated list of one million people, on one core: rows per second and peak
# memory, over several runs; the same on a tenth of the list shows that memory does not grow
# with it. Usage: bench/lotto_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_setup "${1:-}" "${2:-}" 7


measure() {  # rows, list
  time_lotto "$cf" "$1" "$runs" "$2" /dev/null
  # Rows per second of the clock, and per second of the processor's time: on a machine busy with
  # other work the clock also counts the waits for the core.
  printf '%9d rows: %7d rows/s (best %7d), %7d rows per CPU second (best %7d), peak memory %6d KB, %d runs\n' \
    "$1" "$(median "${WALLS[@]}")" "$(best "${WALLS[@]}")" "$(median "${CPUS[@]}")" \
    "$(best "${CPUS[@]}")" "$PEAK" "$runs"
}

uptime
for rows in 100000 1000000; do
  list=$data/people-$rows.csv
  [ -s "$list" ] || python3 "$root/bench/make_people.py" "$root/data/places.csv" "$rows" >"$list"
  measure "$rows" "$list"
done
