#!/usr/bin/env bash
# zet-cf lotto on a generated workbook of 100,000 people, on one core and on two: workbook in,
# workbook out, and workbook in, CSV out. Three forms of the same rows: as openpyxl writes an .xlsx (text
# in the cells), as LibreOffice saves it (text in shared strings, its own row attributes) and as
# LibreOffice saves it as .ods.
# Rows per second of the clock and of the processor, and peak memory.
# Usage: bench/lists_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_setup "${1:-}" "${2:-}" 5
rows=100000
book=$data/people-$rows.xlsx
[ -s "$book" ] || /usr/bin/python3 "$root/bench/make_workbook.py" "$root/data/places.csv" "$rows" "$book"
# The same workbook saved by LibreOffice, once in each form.
saved=$data/people-$rows-libreoffice.xlsx
ods=$data/people-$rows.ods
save_as() {  # FILTER TARGET
  if [ -s "$2" ] || ! command -v soffice >/dev/null; then return 0; fi
  local profile made
  profile=$(mktemp -d "${TMPDIR:-/tmp}/zet-lo.XXXXXX")
  mkdir -p "$profile/out"
  timeout 600 soffice "-env:UserInstallation=file://$profile" --headless \
    --convert-to "$1" --outdir "$profile/out" "$book" >/dev/null 2>&1 ||
    echo "soffice could not save the workbook as $1: that form is left out" >&2
  made=$(find "$profile/out" -type f -name 'people-*' | head -n 1)
  if [ -n "$made" ] && [ -s "$made" ]; then mv "$made" "$2"; fi
  rm -rf "$profile"
}
save_as "xlsx:Calc MS Excel 2007 XML" "$saved"
save_as ods "$ods"

uptime
for input in "$book" "$saved" "$ods"; do
  [ -s "$input" ] || continue
  for target in "out.${input##*.}" out.csv; do
    for cores in 0 0,1; do
      time_lotto "$cf" "$rows" "$runs" "$input" "$data/$target" "$cores"
      printf '%-30s -> %s, cores %-3s: %7d rows/s (best %7d), %7d rows per CPU second (best %7d), peak memory %6d KB, %d runs\n' \
        "$(basename "$input")" "$target" "$cores" "$(median "${WALLS[@]}")" "$(best "${WALLS[@]}")" \
        "$(median "${CPUS[@]}")" "$(best "${CPUS[@]}")" "$PEAK" "$runs"
    done
  done
done
