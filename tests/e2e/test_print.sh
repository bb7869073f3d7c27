#!/usr/bin/env bash
# "Stampa" on a real print queue: a CUPS scheduler of our own with a cups-pdf queue as the default,
# the built program computes a code from the keyboard and prints it; the PDF that arrives must be
# one page with the sheet's lines where they belong. Then "Stampa" must say so when the queue
# refuses the job and when there is no printer at all, and the program must go on.
# Usage: test_print.sh PATH/TO/zet   (COMUNI.ZET lies beside it)
# Needs root: cupsd runs its backends as root and cups-pdf writes into the user's ~/PDF.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: a CUPS scheduler of the test's own must run as root; running as $(id -un)" >&2
  exit 77
fi

. "$(dirname "$0")/lib.sh"

zet=${1:?usage: test_print.sh PATH/TO/zet}
[ -x "$zet" ] || e2e_fail "no program at $zet"
[ -f "$(dirname "$zet")/COMUNI.ZET" ] || e2e_fail "no COMUNI.ZET beside $zet"
base_ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
[ -f "$base_ppd" ] || e2e_fail "no $base_ppd: install printer-driver-cups-pdf"

print_box='^ Zet - Informazione sulla stampa$'

# The queue's A4 printable area: 50 pt from the left, 40 pt from the top (llx lly urx ury).
area_left=50
area_top=40
ppd_area="50 20 565 802"
# The sheet's font, Liberation Serif 12 pt: line spacing (1825 + 443 + 87) / 2048 em.
line_pt=13.799
cm_pt=28.3465

# --- The scheduler: everything under a folder of its own, socket included, so neither the
# system's configuration nor a scheduler already running is touched.
cups=$(mktemp -d "${TMPDIR:-/tmp}/zet-cups.XXXXXX")
cups_fail() {
  e2e_log "scheduler log:"
  sed 's/^/[e2e]   /' "$cups/log/error_log" >&2 2>/dev/null || true
  e2e_fail "$@"
}

e2e_start_cups "$cups"

sed "s|^\*ImageableArea A4/A4: .*|*ImageableArea A4/A4: \"$ppd_area\"|" "$base_ppd" >"$cups/zet-pdf.ppd"
grep -q "^\*ImageableArea A4/A4: \"$ppd_area\"" "$cups/zet-pdf.ppd" || e2e_fail "could not set the A4 area"
# A scheduler that has just started, on a loaded machine, may answer queries and still refuse
# administration for a while: add the queue until it is accepted, keeping lpadmin's own words.
_add_queue() { lpadmin -p ZetPDF -v cups-pdf:/ -P "$cups/zet-pdf.ppd" -E 2>"$cups/lpadmin.err"; }
e2e_poll "$E2E_TIMEOUT" _add_queue ||
  cups_fail "lpadmin could not add the queue within ${E2E_TIMEOUT}s: $(cat "$cups/lpadmin.err")"
lpadmin -d ZetPDF 2>"$cups/lpadmin.err" ||
  cups_fail "lpadmin could not make the queue the default: $(cat "$cups/lpadmin.err")"
[ "$(lpstat -d)" = "system default destination: ZetPDF" ] || cups_fail "default is '$(lpstat -d)'"
e2e_log "scheduler on $CUPS_SERVER, default queue ZetPDF"

# cups-pdf writes into the PDF folder of the job owner's home directory.
out_dir="$(getent passwd "$(id -un)" | cut -d: -f6)/PDF"
[ -d "$out_dir" ] || { mkdir -p "$out_dir" && trap 'e2e_cleanup; rm -rf "$cups"; rmdir "$out_dir" 2>/dev/null' EXIT; }
before=$(ls -1 "$out_dir")
sheet=$E2E_SCRATCH/sheet.pdf

_new_pdf() { comm -13 <(printf '%s\n' "$before") <(ls -1 "$out_dir") | grep '\.pdf$' | head -n1; }
_job_done() {
  local name
  name=$(_new_pdf) && [ -n "$name" ] && [ -z "$(lpstat -o 2>/dev/null)" ] &&
    pdfinfo "$out_dir/$name" >/dev/null 2>&1
}

# --- The program.
e2e_start_desktop
e2e_open_main "$zet"
main=$E2E_MAIN

e2e_type_person ROSSI MARIO 01/01/80 M "ROMA|" ""
e2e_expect_result "RSS MRA 80A01 H501 U"
e2e_key shift+Tab space  # from the result box back to "Stampa"

e2e_poll 60 _job_done || cups_fail "no PDF arrived in $out_dir within 60 s"
name=$(_new_pdf)
mv "$out_dir/$name" "$sheet"
e2e_log "the queue wrote $name"
[ -z "$(e2e_find_windows "$print_box")" ] || e2e_fail "printing reported a problem"

pages=$(pdfinfo "$sheet" | awk '/^Pages:/ { print $2 }')
[ "$pages" = 1 ] || e2e_fail "the sheet has $pages pages"

# Where the ink lies, 144 dots per inch (2 dots a point): one band of rows per printed line.
pdftoppm -r 144 -gray "$sheet" "$E2E_SCRATCH/page" 2>/dev/null
page=$E2E_SCRATCH/page-1.pgm
read -r width _ < <(sed -n 2p "$page")  # P5, "width height", 255, then a byte a pixel
bands=$(od -An -v -tu1 -j "$(head -n 3 "$page" | wc -c)" "$page" | awk -v w="$width" '
  function row_done() {
    if (ink >= 0) { if (top < 0) { top = y; left = ink } else if (ink < left) left = ink; last = y }
    else if (top >= 0 && y - last > 2) { printf "%.1f %.1f\n", top / 2, left / 2; top = -1 }
  }
  BEGIN { top = -1; ink = -1; y = 0; x = 0 }
  {
    for (i = 1; i <= NF; i++) {
      if (ink < 0 && $i < 128) ink = x
      if (++x == w) { row_done(); x = 0; y++; ink = -1 }
    }
  }
  END { if (top >= 0) printf "%.1f %.1f\n", top / 2, left / 2 }')
e2e_log "ink bands (top left, in points):" $bands
[ "$(printf '%s\n' "$bands" | wc -l)" = 5 ] || e2e_fail "expected the heading and four lines"

# Every line begins 2 cm right of the printable area's left edge; the letters' own side bearings
# add up to a point. The heading's top lies 2 cm and two empty lines below the area's top; its
# tallest letters begin about 2.3 points under the top of the line.
check_near() {  # what value low high
  awk -v v="$2" -v lo="$3" -v hi="$4" 'BEGIN { exit !(v >= lo && v <= hi) }' ||
    e2e_fail "$1 at $2 pt, expected $3 to $4"
}
want_left=$(awk -v a="$area_left" -v cm="$cm_pt" 'BEGIN { print a + 2 * cm }')
while read -r top left; do
  check_near "a line's left edge" "$left" "$(awk -v w="$want_left" 'BEGIN { print w - 0.5 }')" \
    "$(awk -v w="$want_left" 'BEGIN { print w + 1.5 }')"
done <<<"$bands"
want_top=$(awk -v a="$area_top" -v cm="$cm_pt" -v l="$line_pt" 'BEGIN { print a + 2 * cm + 2 * l }')
heading_top=$(printf '%s\n' "$bands" | awk 'NR == 1 { print $1 }')
check_near "the heading's top" "$heading_top" "$want_top" \
  "$(awk -v w="$want_top" 'BEGIN { print w + 3.5 }')"

# The lines' spacing, from the words' boxes: heading, two empty lines, then one line each.
tops=$(pdftotext -bbox "$sheet" - 2>/dev/null |
  sed -n 's/.*<word xMin="[^"]*" yMin="\([^"]*\)".*/\1/p' | awk 'NR == 1 || ($1 - line) ^ 2 > 1 { print; line = $1 }')
e2e_log "line tops from the words' boxes:" $tops
[ "$(printf '%s\n' "$tops" | wc -l)" = 5 ] || e2e_fail "expected five lines of words"
printf '%s\n' "$tops" | awk -v l="$line_pt" '
  NR > 1 { want = (NR == 2 ? 3 : 1) * l; if ((($1 - prev) - want) ^ 2 > 0.25) bad = 1 }
  { prev = $1 }
  END { exit bad }' || e2e_fail "the lines are not one line height apart"

# --- A queue that refuses the job, then no printer at all: "Stampa" says so each time, and the
# program goes on.
press_print_expect_box() {
  e2e_wait_active "$main"
  e2e_key space  # the focus stayed on "Stampa"
  e2e_wait_window "$print_box"
  local box=$E2E_WID
  e2e_wait_active "$box"
  e2e_key Return
  e2e_wait_gone "$print_box"
}
cupsreject ZetPDF 2>"$cups/lpadmin.err" || cups_fail "cupsreject failed: $(cat "$cups/lpadmin.err")"
press_print_expect_box
lpadmin -x ZetPDF 2>"$cups/lpadmin.err" ||
  cups_fail "lpadmin could not remove the queue: $(cat "$cups/lpadmin.err")"
press_print_expect_box
e2e_wait_active "$main"
# The result is still there.
e2e_clipboard_set "-"
e2e_key Tab ctrl+a ctrl+c
e2e_wait_clipboard "RSS MRA 80A01 H501 U"

e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
e2e_log "passed"
