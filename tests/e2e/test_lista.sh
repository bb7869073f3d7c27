#!/usr/bin/env bash
# A list from the desktop: `zet --lista FILE` on a LibreOffice workbook opens "Zet - Lista" over
# the main window; the ambiguous row is settled from the keyboard through the selection dialog;
# Esc with that settlement unsaved asks first; Ctrl+S saves "NAME con codici.xlsx" beside the
# list, whose codes are read back with openpyxl and are those of `zet-cf lotto`, the settled row
# besides.
# Usage: test_lista.sh PATH/TO/zet PATH/TO/lista.xlsx [SCREENSHOT.png]
set -euo pipefail
. "$(dirname "$0")/lib.sh"

zet=${1:?usage: test_lista.sh PATH/TO/zet PATH/TO/lista.xlsx [SCREENSHOT.png]}
fixture=${2:?usage: test_lista.sh PATH/TO/zet PATH/TO/lista.xlsx [SCREENSHOT.png]}
shot=${3:-}
[ -x "$zet" ] || e2e_fail "no program at $zet"
zetcf=$(dirname "$zet")/zet-cf
python=/usr/bin/python3

work=$E2E_SCRATCH/liste
mkdir -p "$work"
cp "$fixture" "$work/personale.xlsx"

# The cell under the table's cursor, copied with Ctrl+C.
_cell_is() {
  e2e_clipboard_set "-"
  e2e_key ctrl+c
  [ "$(e2e_clipboard)" = "$_expected_cell" ]
}
expect_cell() {
  local _expected_cell=$1
  e2e_poll "$E2E_TIMEOUT" _cell_is || e2e_fail "the table's cell holds '$(e2e_clipboard)', expected '$1'"
}

# The first sheet of a workbook, read by openpyxl: surname and code, one row a line.
codes_of() {
  "$python" - "$1" <<'PY'
import sys, openpyxl
sheet = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
rows = list(sheet.iter_rows(values_only=True))
head = [str(v or "").strip().lower() for v in rows[0]]
code = next(i for i, h in enumerate(head) if h in ("codice_fiscale", "codice fiscale"))
for r in rows[1:]:
    if r[0]:
        print(f"{r[0]} {r[code] or '-'}")
PY
}

e2e_start_desktop
e2e_start_program --home "$E2E_SCRATCH/home" -- "$zet" --lista "$work/personale.xlsx"
e2e_wait_window '^ZET - Codice Fiscale per le persone fisiche$'
e2e_wait_window '^Zet - Lista$'
list=$E2E_WID
e2e_wait_active "$list"

# Computed: the table opens on the rows to settle, the ambiguous one first.
expect_cell "ambiguo"
e2e_log "list computed"

e2e_key Return
e2e_wait_window '^ Zet - Comuni selezionati n° [0-9]+ $'
dialog=$E2E_WID
e2e_wait_active "$dialog"
e2e_key Return  # VIGNOLA (MO), the first place that existed on the birth date
e2e_wait_gone '^ Zet - Comuni selezionati'
e2e_wait_active "$list"
expect_cell "ok, sistemata"
e2e_key Right Right Right Right Right Right Right
expect_cell "VRDNNA25E55L885Z"
e2e_key Home
e2e_log "ambiguous row settled"

[ -z "$shot" ] || e2e_screenshot "$list" "$shot" --frame

# Esc with a settlement not saved: the question, and Esc again keeps the window.
e2e_key Escape
e2e_wait_window '^Zet - Lista non salvata$'
e2e_key Escape
e2e_wait_gone '^Zet - Lista non salvata$'
e2e_wait_active "$list"

e2e_key ctrl+s
e2e_wait_window '^Zet - Salva la lista$'
e2e_wait_active "$E2E_WID"
e2e_key Return
e2e_wait_gone '^Zet - Salva la lista$'
saved="$work/personale con codici.xlsx"
_saved() { [ -s "$saved" ]; }
e2e_poll "$E2E_TIMEOUT" _saved || e2e_fail "nothing saved as '$saved'"
e2e_log "saved $(basename "$saved")"

# The window's codes are zet-cf lotto's, and the settled row has its code too.
window_codes=$(codes_of "$saved") || e2e_fail "openpyxl cannot read the saved workbook"
"$zetcf" lotto "$work/personale.xlsx" -o "$work/lotto.xlsx" >/dev/null 2>&1 || true
[ -s "$work/lotto.xlsx" ] || e2e_fail "zet-cf lotto wrote no workbook"
lotto_codes=$(codes_of "$work/lotto.xlsx")
expected=$(sed 's/^Verdi -$/Verdi VRDNNA25E55L885Z/' <<<"$lotto_codes")
[ "$window_codes" = "$expected" ] ||
  e2e_fail "the window saved other codes than zet-cf lotto:"$'\n'"$(diff <(echo "$expected") <(echo "$window_codes"))"
grep -qx "Rossi RSSMRA80A01H501U" <<<"$window_codes" || e2e_fail "no code for Rossi: $window_codes"

# Saved: Esc closes the list at once, and the program goes on.
e2e_key Escape
e2e_wait_gone '^Zet - Lista$'
e2e_wait_active "$(e2e_find_windows '^ZET - Codice Fiscale per le persone fisiche$' | head -n1)"
e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
[ "$E2E_STATUS" = 0 ] || e2e_fail "the program ended with status $E2E_STATUS"
e2e_log "passed"
