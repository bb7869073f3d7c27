#!/usr/bin/env bash
# Drives the built program from the keyboard alone, as an office user would: two people one after
# the other, the second through the comune selection dialog; reads each code back through the
# clipboard.
# Usage: test_keyboard.sh PATH/TO/zet   (COMUNI.ZET lies beside it)
set -euo pipefail
. "$(dirname "$0")/lib.sh"

zet=${1:?usage: test_keyboard.sh PATH/TO/zet}
[ -x "$zet" ] || e2e_fail "no program at $zet"
[ -f "$(dirname "$zet")/COMUNI.ZET" ] || e2e_fail "no COMUNI.ZET beside $zet"

main_title='^ZET - Codice Fiscale per le persone fisiche$'

e2e_start_desktop
e2e_start_program --home "$E2E_SCRATCH/home" -- "$zet"
e2e_wait_window "$main_title"
main=$E2E_WID
e2e_wait_active "$main"

# One fitting place: the code at once, no dialog.
e2e_type_person ROSSI MARIO 01/01/80 M "ROMA|" ""
e2e_expect_result "RSS MRA 80A01 H501 U"
e2e_log "first person: $(e2e_clipboard)"

# Back in the surname field; "VIGNOLA" begins three names (VIGNOLA MO, VIGNOLA TN,
# VIGNOLA-FALESINA TN), so the dialog lists them in archive order. The third is L886.
e2e_key Tab  # from the result to the surname
e2e_type_person VERDI ANNA 23/11/95 f VIGNOLA ""
e2e_wait_window '^ Zet - Comuni selezionati n° 3 $'
dialog=$E2E_WID
e2e_wait_active "$dialog"
e2e_key Down Down Return
e2e_wait_gone '^ Zet - Comuni selezionati'
e2e_wait_active "$main"
# VRD surname, NNA first name (two consonants, then a vowel), 95 S(November) 63 (23 + 40, a
# woman), L886, check letter P.
e2e_expect_result "VRD NNA 95S63 L886 P"
e2e_log "second person: $(e2e_clipboard)"

# The fetched place is written back whole: name and province.
e2e_clipboard_set "-"
e2e_key Tab Tab Tab Tab Tab ctrl+a ctrl+c
e2e_wait_clipboard "VIGNOLA-FALESINA"
e2e_clipboard_set "-"
e2e_key Tab ctrl+a ctrl+c
e2e_wait_clipboard "TN"

# Closing the window from its frame ends the program.
e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "the program ended with status $E2E_STATUS"
e2e_log "passed"
