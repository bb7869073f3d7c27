#!/usr/bin/env bash
# zet-cf lotto on a generated workbook of 100,000 people, on one core: workbook in, workbook
# out, and workbook in, CSV out. Two forms of the same rows: as openpyxl writes an .xlsx (text in
# the cells) and as LibreOffice saves it (text in shared strings, its own row attributes).
# Rows per second of the clock and of the processor, and peak memory.
# Usage: bench/lists_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
. "$(dirname "$0")/lib.sh"
bench_setup "${1:-}" "${2:-}" 5
rows=100000
book=$data/people-$rows.xlsx
[ -s "$book" ] || /usr/bin/python3 "$root/bench/make_workbook.py" "$root/data/places.csv" "$rows" "$book"
# The same workbook saved by LibreOffice, once.
saved=$data/people-$rows-libreoffice.xlsx
if [ ! -s "$saved" ] && command -v soffice >/dev/null; then
  profile=$(mktemp -d "${TMPDIR:-/tmp}/zet-lo.XXXXXX")
  mkdir -p "$profile/out"
  timeout 600 soffice "-env:UserInstallation=file://$profile" --headless \
    --convert-to "xlsx:Calc MS Excel 2007 XML" --outdir "$profile/out" "$book" >/dev/null 2>&1 ||
    echo "soffice could not save the workbook: that form is left out" >&2
  [ -s "$profile/out/people-$rows.xlsx" ] && mv "$profile/out/people-$rows.xlsx" "$saved"
  rm -rf "$profile"
fi

uptime
for input in "$book" "$saved"; do
  [ -s "$input" ] || continue
  for target in out.xlsx out.csv; do
    time_lotto "$cf" "$rows" "$runs" "$input" "$data/$target"
    printf '%-30s -> %s: %7d rows/s (best %7d), %7d rows per CPU second (best %7d), peak memory %6d KB, %d runs\n' \
      "$(basename "$input")" "$target" "$(median "${WALLS[@]}")" "$(best "${WALLS[@]}")" \
      "$(median "${CPUS[@]}")" "$(best "${CPUS[@]}")" "$PEAK" "$runs"
  done
done
