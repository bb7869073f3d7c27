#!/usr/bin/env bash
# Drives the built program from the keyboard alone, as an office user would: people one after the
# other, through one fitting place, the comune selection dialog and a place that fits nothing;
# reads each code back through the clipboard.
# Usage: test_keyboard.sh PATH/TO/zet   (COMUNI.ZET lies beside it)
set -euo pipefail
. "$(dirname "$0")/lib.sh"

zet=${1:?usage: test_keyboard.sh PATH/TO/zet}
[ -x "$zet" ] || e2e_fail "no program at $zet"
[ -f "$(dirname "$zet")/COMUNI.ZET" ] || e2e_fail "no COMUNI.ZET beside $zet"


e2e_start_desktop
e2e_open_main "$zet"
main=$E2E_MAIN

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

# A place that fits nothing: the box, then the focus in the comune field, which holds the text
# written back without the exact-match marker.
e2e_key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab  # from the province to the surname
e2e_type_person BIANCHI LUIGI 10/10/75 M "roma x|" ""
e2e_wait_window '^ Comune non trovato $'
box=$E2E_WID
e2e_wait_active "$box"
e2e_key Return
e2e_wait_gone '^ Comune non trovato $'
e2e_wait_active "$main"
e2e_clipboard_set "-"
e2e_key ctrl+a ctrl+c
e2e_wait_clipboard "roma x"

# Esc leaves the dialog open; closing it from its frame confirms the selected line, here the
# second: VIGNOLA (TN), L884.
e2e_key ctrl+a
e2e_type VIGNOLA
e2e_key Return Return Return
e2e_wait_window '^ Zet - Comuni selezionati n° 3 $'
dialog=$E2E_WID
e2e_wait_active "$dialog"
e2e_key Escape Down alt+F4
e2e_wait_gone '^ Zet - Comuni selezionati'
e2e_wait_active "$main"
e2e_expect_result "BNC LGU 75R10 L884 N"
e2e_log "third person: $(e2e_clipboard)"

# Closing the window from its frame ends the program.
e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "the program ended with status $E2E_STATUS"
e2e_log "passed"
