#!/usr/bin/env bash
# Remakes the README's pictures of the program: docs/main-window.png (a computed code),
# docs/verify-dialog.png (a code checked against the person in the window) and
# docs/selection-dialog.png (the list of fitting places), docs/update-dialog.png (what ANPR's
# file of comuni would change) and docs/list-window.png (a list with its rows to settle, one
# settled), on a virtual desktop.
# Builds the program into build/ first (ZET_BUILD_DIR names another build folder).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ZET_BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target zet zet-cf comuni_archive

. "$root/tests/e2e/lib.sh"
mkdir -p "$root/docs"

e2e_start_desktop
e2e_open_main "$build/bin/zet"
main=$E2E_MAIN

e2e_type_person ROSSI MARIO 01/01/80 M "ROMA|" ""
# Read the code back before the picture, so the picture shows a finished calculation; then Tab
# returns the focus to the surname, where the calculation left it.
e2e_expect_result "RSS MRA 80A01 H501 U"
e2e_key Tab
e2e_screenshot "$main" "$root/docs/main-window.png" --frame

# F2: a code for the day after, compared with the person in the window.
e2e_key F2
e2e_wait_window '^Verifica codice fiscale$'
verify=$E2E_WID
e2e_wait_active "$verify"
e2e_clipboard_set "rss mra 80a02 h501 z"
e2e_key ctrl+v alt+f
e2e_screenshot "$verify" "$root/docs/verify-dialog.png" --frame
e2e_key Escape
e2e_wait_gone '^Verifica codice fiscale$'
e2e_wait_active "$main"

# "SAN MAURO" begins nine names, a list that fills the dialog.
e2e_type_person BIANCHI LAURA 15/07/92 F "SAN MAURO" ""
e2e_wait_window '^ Zet - Comuni selezionati n° [0-9]+ $'
dialog=$E2E_WID
e2e_wait_active "$dialog"
e2e_screenshot "$dialog" "$root/docs/selection-dialog.png" --frame
e2e_key Return
e2e_wait_gone '^ Zet - Comuni selezionati'

# F4: ANPR's file of May 2023 against the shipped archive, which knows later changes.
e2e_key F4
e2e_wait_window '^Zet - Aggiorna i comuni$'
update=$E2E_WID
e2e_wait_active "$update"
e2e_key space
e2e_wait_window '^Zet - Archivio dei comuni di ANPR$'
e2e_wait_active "$E2E_WID"
e2e_type "$root/data/anpr/ANPR_archivio_comuni.csv"
e2e_key Return
e2e_wait_gone '^Zet - Archivio dei comuni di ANPR$'
e2e_wait_active "$update"
sleep 1
e2e_screenshot "$update" "$root/docs/update-dialog.png" --frame
e2e_key Escape
e2e_wait_gone '^Zet - Aggiorna i comuni$'
e2e_wait_active "$main"

e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
# The list window, as its end-to-end test leaves it after settling the ambiguous row.
bash "$root/tests/e2e/test_lista.sh" "$build/bin/zet" "$root/tests/ui/data/lista.xlsx" \
  "$root/docs/list-window.png"

echo "Written: docs/main-window.png docs/verify-dialog.png docs/selection-dialog.png" \
  "docs/update-dialog.png docs/list-window.png"
