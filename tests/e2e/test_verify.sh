#!/usr/bin/env bash
# The code check in the built program, from the keyboard: F2 opens it, a pasted code gets its
# report, Ctrl+A Ctrl+C copies the report, "Confronta con i dati" compares with the person in the
# main window, and Esc or the frame's close button leave that window as it was.
# Usage: test_verify.sh PATH/TO/zet [SCREENSHOT.png]
set -euo pipefail
. "$(dirname "$0")/lib.sh"

zet=${1:?usage: test_verify.sh PATH/TO/zet [SCREENSHOT.png]}
shot=${2:-}
[ -x "$zet" ] || e2e_fail "no program at $zet"

_report_there() { [ "$(e2e_clipboard)" != "-" ]; }

# From the code field: the report, copied as a user would (Tab to it, Ctrl+A, Ctrl+C, Shift+Tab
# back); in REPORT.
copy_report() {
  e2e_clipboard_set "-"
  e2e_key Tab ctrl+a ctrl+c
  e2e_poll "$E2E_TIMEOUT" _report_there || e2e_fail "the report was not copied"
  REPORT=$(e2e_clipboard)
  e2e_key shift+Tab
}

# Every line given must stand in REPORT.
expect_lines() {
  local line
  for line in "$@"; do
    grep -qxF -- "$line" <<<"$REPORT" || e2e_fail "the report lacks '$line':
$REPORT"
  done
}

# Replaces the code field's text by pasting TEXT.
paste_code() {
  e2e_clipboard_set "$1"
  e2e_key ctrl+a ctrl+v
}

e2e_start_desktop
e2e_open_main "$zet"
main=$E2E_MAIN
e2e_type_person ROSSI MARIO 01/01/80 M ROMA RM
e2e_expect_result "RSS MRA 80A01 H501 U"
e2e_key Tab  # back to the surname

e2e_key F2
e2e_wait_window '^Verifica codice fiscale$'
dialog=$E2E_WID
e2e_wait_active "$dialog"

paste_code "rss mra 80a01 h501 u"
copy_report
expect_lines "Codice: RSSMRA80A01H501U" "Esito: valido" "Sesso: maschile" \
  "Nascita: 01/01/80 (1980)" "Luogo: H501 ROMA (RM)" "Omocodia: no"
e2e_log "valid code reported"

paste_code "rss mra 80a01 h501 x"
copy_report
expect_lines "Esito: non valido" 'Errore: Carattere di controllo errato: "X" invece di "U".'

paste_code RSSMRA80A01H50MM
copy_report
expect_lines "Esito: valido (omocodico)" "Codice base: RSSMRA80A01H501U" \
  "Omocodia: sì, una lettera al posto della cifra alla posizione 15"
e2e_log "omocodic code reported"

# "Confronta con i dati" (Alt+F) against ROSSI MARIO 01/01/80 M ROMA (RM) in the main window.
paste_code RSSMRA80A01H501U
e2e_key alt+f
copy_report
expect_lines "Confronto con i dati: ROSSI MARIO, 01/01/80, M, ROMA (RM)" \
  "Il codice è quello che ZET calcola per questi dati."
# The comparison follows the code: one born on 2 January differs in the day.
paste_code RSSMRA80A02H501Z
copy_report
expect_lines "  giorno e sesso          02    diverso, dai dati: 01" \
  "Il codice non corrisponde ai dati: differisce il gruppo giorno e sesso (e con esso il carattere di\
 controllo)."
e2e_log "comparison reported"
[ -n "$shot" ] && e2e_screenshot "$dialog" "$shot" --frame

# Esc closes the dialog; the main window holds its person and code as before.
e2e_key Escape
e2e_wait_gone '^Verifica codice fiscale$'
e2e_wait_active "$main"
e2e_expect_result "RSS MRA 80A01 H501 U"
e2e_key Tab

# So does the frame's close button.
e2e_key F2
e2e_wait_window '^Verifica codice fiscale$'
e2e_wait_active "$E2E_WID"
e2e_key alt+F4
e2e_wait_gone '^Verifica codice fiscale$'
e2e_wait_active "$main"
e2e_expect_result "RSS MRA 80A01 H501 U"

e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "the program ended with status $E2E_STATUS"
e2e_log "passed"
