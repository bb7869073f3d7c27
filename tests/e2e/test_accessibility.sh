#!/usr/bin/env bash
# Listens to the built program as a screen reader does, through the accessibility bus (AT-SPI):
# the main window names each field by its label, and calculations from the keyboard are heard
# step by step: the fields, the code and the CAP, the selection list line by line, message boxes
# with their title and text, the help, the buttons.
# Usage: test_accessibility.sh PATH/TO/zet [TRANSCRIPT]   (TRANSCRIPT receives what was heard)
# Skipped (77) only when no accessibility bus can be started on this machine.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zet=${1:?usage: test_accessibility.sh PATH/TO/zet [TRANSCRIPT]}
transcript=${2:-}

# A session bus of the test's own, ended with it; the accessibility bus is started on it.
if [ -z "${ZET_A11Y_SESSION:-}" ]; then
  command -v dbus-run-session >/dev/null || { echo "no dbus-run-session: run scripts/deps.sh" >&2; exit 1; }
  if ! bus_error=$(dbus-run-session -- true 2>&1); then
    echo "skipped: no D-Bus session bus can be started here: $bus_error" >&2
    exit 77
  fi
  ZET_A11Y_SESSION=1 exec dbus-run-session -- bash "$0" "$@"
fi

. "$here/lib.sh"
[ -x "$zet" ] || e2e_fail "no program at $zet"
py=/usr/bin/python3  # Debian's, which has pyatspi
"$py" -c 'import pyatspi' 2>/dev/null || e2e_fail "no python3-pyatspi: run scripts/deps.sh"
a11y() { "$py" "$here/a11y.py" "$@"; }

# D-Bus starts the accessibility bus on the first request for its address.
_a11y_bus() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>"$E2E_SCRATCH/a11y-bus.err"
}
if ! e2e_poll "$E2E_TIMEOUT" _a11y_bus; then
  e2e_log "skipped: the accessibility bus (org.a11y.Bus) does not start within ${E2E_TIMEOUT}s:" \
    "$(cat "$E2E_SCRATCH/a11y-bus.err")"
  exit 77
fi

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
e2e_start_desktop

heard=$E2E_SCRATCH/heard.txt
touch "$heard"
"$py" "$here/a11y.py" listen "$heard" 2>"$E2E_SCRATCH/listen.log" &
_e2e_remember $!
a11y heard "$heard" "$E2E_TIMEOUT" ascolto ||
  e2e_fail "the listener did not start: $(cat "$E2E_SCRATCH/listen.log")"
expect_heard() { a11y heard "$heard" "$E2E_TIMEOUT" "$@" || e2e_fail "not heard as expected"; }

e2e_open_main "$zet"
main=$E2E_MAIN
expect_heard "Finestra: ZET - Codice Fiscale per le persone fisiche" "Cognome, testo, vuoto"

# The tree: each text field named by its label, the format hints as descriptions.
a11y fields >"$E2E_SCRATCH/fields.txt" || e2e_fail "the fields are not named by their labels"
e2e_log "fields: $(paste -sd';' "$E2E_SCRATCH/fields.txt")"

# One fitting place: every field is heard by its name as the focus reaches it, then the code
# and the CAP, then the surname again.
e2e_type_person ROSSI MARIO 01/01/80 M "ROMA|" ""
expect_heard "Nome, testo, vuoto" "Nascita, testo, vuoto, gg/mm/aa" "Sesso, testo, M, M oppure F" \
  "Comune di nascita, testo, vuoto, il segno | alla fine cerca il nome esatto" "Prov., testo" \
  "Calcola, pulsante" "Codice Fiscale: RSS MRA 80A01 H501 U" "CAP: 00100" \
  "Cognome, testo, ROSSI"
a11y value "Codice Fiscale" "RSS MRA 80A01 H501 U" || e2e_fail "the result box does not read the code"

# Several places: the list opens with its caption, each line is an item with its period; the
# third is taken.
e2e_type_person VERDI ANNA 23/11/95 f VIGNOLA ""
e2e_wait_window '^ Zet - Comuni selezionati n° 3 $'
dialog=$E2E_WID
e2e_wait_active "$dialog"
a11y list " Zet - Comuni selezionati n° 3 " "VIGNOLA (MO) 41058, comune dal 17/03/1861" \
  "VIGNOLA (TN), Attenzione: non esisteva alla data di nascita (comune dal 16/10/1920, soppresso dal 25/01/1929)" \
  "VIGNOLA-FALESINA (TN) 38057, comune dal 02/03/1955" || e2e_fail "the selection list does not expose its lines"
expect_heard "Finestra: Zet - Comuni selezionati n° 3" \
  "Nome del Comune / Nazione estera, elenco, Seleziona con i tasti freccia" \
  "VIGNOLA (MO) 41058, comune dal 17/03/1861, elemento di elenco, 1 di 3"
e2e_key Down
expect_heard "VIGNOLA (TN), Attenzione: non esisteva alla data di nascita (comune dal 16/10/1920, soppresso dal 25/01/1929), elemento di elenco, 2 di 3"
e2e_key Down
expect_heard "VIGNOLA-FALESINA (TN) 38057, comune dal 02/03/1955, elemento di elenco, 3 di 3"
e2e_key Return
e2e_wait_gone '^ Zet - Comuni selezionati'
e2e_wait_active "$main"
expect_heard "Comune di nascita: VIGNOLA-FALESINA" "Prov.: TN" "Codice Fiscale: VRD NNA 95S63 L886 P" \
  "CAP: 38057" "Cognome, testo, VERDI" "~Finestra: ZET - Codice Fiscale per le persone fisiche"

# A place that fits nothing: the box is read with its title and text; then the comune field.
e2e_type_person BIANCHI LUIGI 10/10/75 M "roma x|" ""
e2e_wait_window '^ Comune non trovato $'
e2e_wait_active "$E2E_WID"
expect_heard "Finestra: Comune non trovato, avviso: Il Comune richiesto non è stato trovato." \
  "OK, pulsante"
e2e_key Return
e2e_wait_active "$main"
expect_heard "Comune di nascita, testo, roma x"

# The help: its window by name, its text readable.
e2e_key F1
e2e_wait_window '^Zet - Guida in linea$'
expect_heard "~Zet - Guida in linea: ZET - Calcolo del Codice Fiscale" \
  "~Finestra: Zet - Guida in linea, Esc chiude la guida"
e2e_key Escape
e2e_wait_gone '^Zet - Guida in linea$'
e2e_wait_active "$main"
expect_heard "Comune di nascita, testo, roma x"

# The buttons by their captions; "Info" opens a box read with its title and text.
e2e_key Tab Tab Tab
expect_heard "Prov., testo" "Calcola, pulsante" "Info, pulsante"
e2e_key Return
e2e_wait_window '^ZET - Informazioni sul programma$'
e2e_wait_active "$E2E_WID"
expect_heard "Finestra: ZET - Informazioni sul programma, avviso: Calcolo del Codice Fiscale"
e2e_key Return
e2e_wait_active "$main"
expect_heard "Info, pulsante"

# The code check (F2): its field by name and description, its report heard as it follows the
# typed code, and read again when the focus reaches it.
e2e_key F2
e2e_wait_window '^Verifica codice fiscale$'
e2e_wait_active "$E2E_WID"
expect_heard "Finestra: Verifica codice fiscale" "Codice fiscale, testo, vuoto, Il codice da verificare"
e2e_clipboard_set "RSSMRA80A01H501U"
e2e_key ctrl+v
expect_heard "Rapporto della verifica: Codice: RSSMRA80A01H501U"
e2e_key Tab
expect_heard "Esito: valido"
e2e_key Escape
e2e_wait_gone '^Verifica codice fiscale$'
e2e_wait_active "$main"

e2e_log "heard:"
sed 's/^/[e2e]   /' "$heard" >&2
[ -n "$transcript" ] && cp "$heard" "$transcript"

e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
e2e_log "passed"
