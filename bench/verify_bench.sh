#!/usr/bin/env bash
# zet-cf verifica on 100,000 generated codes, on one core, process start included: codes per
# second over several runs, one line a code and as JSON. The codes are those zet-cf lotto
# computes for the generated list of people (bench/make_people.py).
# Usage: bench/verify_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_setup "${1:-}" "${2:-}" 7
rows=100000
people=$data/people-$rows.csv
codes=$data/codes-$rows.txt
[ -s "$people" ] || python3 "$root/bench/make_people.py" "$root/data/places.csv" "$rows" >"$people"
if [ ! -s "$codes" ]; then
  # Exit status 1 is expected: a few generated rows have no code.
  { "$cf" lotto "$people" || true; } | python3 -c '
import csv, sys
rows = csv.DictReader(sys.stdin, delimiter=";")
for r in rows:
    if r["codice_fiscale"]:
        print(r["codice_fiscale"])' >"$codes"
fi
count=$(wc -l <"$codes")

measure() {  # label, options...
  local label=$1 out
  shift
  local -a walls=() cpus=()
  for ((k = 0; k < runs; k++)); do
    # The shell's own timing, to the millisecond: a run lasts a tenth of a second.
    out=$( { TIMEFORMAT='%3R %3U %3S'
      time { taskset -c 0 "$cf" verifica "$@" <"$codes" >/dev/null 2>&1 || true; }; } 2>&1 |
      tail -1)
    read -r wall user sys <<<"$out"
    walls+=("$(awk -v r="$count" -v s="$wall" 'BEGIN { printf "%d", (s > 0 ? r / s : 0) }')")
    cpus+=("$(awk -v r="$count" -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s > 0 ? r / (u + s) : 0) }')")
  done
  printf '%-8s %7d codes: %8d codes/s (best %8d), %8d per CPU second (best %8d), %d runs\n' \
    "$label" "$count" "$(median "${walls[@]}")" "$(best "${walls[@]}")" "$(median "${cpus[@]}")" \
    "$(best "${cpus[@]}")" "$runs"
}

uptime
measure lines
measure json --json
