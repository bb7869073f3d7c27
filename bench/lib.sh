# Shared by the zet-cf benchmark scripts: where things are, medians, and zet-cf lotto timed on the
# cores given.

# bench_setup [BUILD_DIR] [RUNS] DEFAULT_RUNS: sets root, build, runs, cf (zet-cf, which must be
# built) and data (the generated inputs, kept in the build folder between runs).
bench_setup() {
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  build=$(cd "${1:-$root/build}" && pwd)
  runs=${2:-$3}
  cf=$build/bin/zet-cf
  [ -x "$cf" ] || { echo "no $cf: build first" >&2; exit 1; }
  data=$build/bench-data
  mkdir -p "$data"
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
best() { printf '%s\n' "$@" | sort -n | tail -1; }

# time_lotto CF ROWS RUNS LIST OUTPUT [CORES]: runs `zet-cf lotto LIST -o OUTPUT` RUNS times on
# the cores given (taskset's list, the first core by default) and sets WALLS, CPUS (rows per
# second of the clock and of the processor) and PEAK (KB).
time_lotto() {
  local cf=$1 rows=$2 runs=$3 list=$4 output=$5 cores=${6:-0} out wall user sys peak k
  WALLS=() CPUS=() PEAK=0
  for ((k = 0; k < runs; k++)); do
    # Exit status 1 is expected: a real list has some bad rows.
    out=$( { /usr/bin/time -f '%e %U %S %M' taskset -c "$cores" "$cf" lotto "$list" -o "$output" ||
      true; } 2>&1 | tail -1)
    read -r wall user sys peak <<<"$out"
    WALLS+=("$(awk -v r="$rows" -v s="$wall" 'BEGIN { printf "%d", r / s }')")
    CPUS+=("$(awk -v r="$rows" -v u="$user" -v s="$sys" 'BEGIN { printf "%d", r / (u + s) }')")
    if ((peak > PEAK)); then PEAK=$peak; fi
  done
}
