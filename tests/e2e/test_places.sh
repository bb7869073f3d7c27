#!/usr/bin/env bash
# Places and archives as they come in real life, typed into the real window: a foreign
# territory, a hyphenated comune typed with a blank, a surname pasted with the typographic
# apostrophe; an archive cut short at start-up, updated and then spoilt while the program runs;
# the end of the session with the selection list open.
# Usage: test_places.sh PATH/TO/zet PATH/TO/build_archive PATH/TO/places.csv
set -euo pipefail
. "$(dirname "$0")/lib.sh"

zet=${1:?usage: test_places.sh PATH/TO/zet PATH/TO/build_archive PATH/TO/places.csv}
builder=${2:?}
places=${3:?}
[ -x "$zet" ] || e2e_fail "no program at $zet"

# A program folder of our own, whose archive the test may cut and replace.
folder=$E2E_SCRATCH/program
mkdir -p "$folder"
cp "$zet" "$folder/zet"
archive=$folder/COMUNI.ZET
"$builder" "$places" "$E2E_SCRATCH/valid.zet"
# An update: the same list with one comune more.
{ cat "$places"; printf 'Z998,ATLANTIDE,,00000,e,,\n'; } >"$E2E_SCRATCH/places-new.csv"
"$builder" "$E2E_SCRATCH/places-new.csv" "$E2E_SCRATCH/newer.zet"
home=$E2E_SCRATCH/home
lock=$home/.runtime/zet-$(id -u).lock

e2e_start_desktop

# Half an archive: the "non riconosciuto" box, and status 1 once it is closed.
head -c $(($(stat -c %s "$E2E_SCRATCH/valid.zet") / 2)) "$E2E_SCRATCH/valid.zet" >"$archive"
e2e_start_program --home "$home" -- "$folder/zet"
e2e_wait_window '^ZET - archivio COMUNI.ZET non riconosciuto$'
e2e_wait_active "$E2E_WID"
e2e_key Return
e2e_wait_exit "$E2E_PID"
[ "$E2E_STATUS" -eq 1 ] || e2e_fail "a cut archive ended the start-up with status $E2E_STATUS"
e2e_log "half an archive refused"

cp "$E2E_SCRATCH/valid.zet" "$archive"
e2e_open_main "$folder/zet"
main=$E2E_MAIN

# From the surname field: the code shown, and the focus back in the surname field.
result() {
  e2e_clipboard_set "-"
  e2e_key shift+Tab ctrl+a ctrl+c
  e2e_poll "$E2E_TIMEOUT" bash -c '[ "$(xclip -o -selection clipboard 2>/dev/null)" != "-" ]' ||
    e2e_fail "no code to copy"
  e2e_clipboard
  e2e_key Tab
}

e2e_type_person ROSSI MARIO 01/01/80 M "HONG KONG|" ""
code=$(result)
[[ $code =~ ^RSS\ MRA\ 80A01\ Z221\ [A-Z]$ ]] || e2e_fail "HONG KONG gave '$code'"
e2e_log "HONG KONG: $code"

for comune in "BELLARIA IGEA MARINA|:RN" "BELLARIA-IGEA MARINA|:"; do
  e2e_type_person ROSSI MARIO 01/01/80 M "${comune%:*}" "${comune##*:}"
  code=$(result)
  [[ $code =~ ^RSS\ MRA\ 80A01\ A747\ [A-Z]$ ]] || e2e_fail "${comune%:*} gave '$code'"
  e2e_log "${comune%:*} (${comune##*:}): $code"
done

# D'ANGELO typed, then D’ANGELO pasted as a word processor holds it.
e2e_type_person "D'ANGELO" PIERO 01/01/80 M "ROMA|" ""
typed=$(result)
e2e_clipboard_set "D’ANGELO"
e2e_key ctrl+a ctrl+v
e2e_type_person "" PIERO 01/01/80 M "ROMA|" ""
pasted=$(result)
[ "$pasted" = "$typed" ] || e2e_fail "D’ANGELO gave '$pasted', D'ANGELO '$typed'"
e2e_log "D’ANGELO pasted: $pasted"

# An update with one comune more, while the program runs: found at once.
cp "$E2E_SCRATCH/newer.zet" "$archive"
e2e_type_person ROSSI MARIO 01/01/80 M "ATLANTIDE|" ""
code=$(result)
[[ $code =~ ^RSS\ MRA\ 80A01\ Z998\ [A-Z]$ ]] || e2e_fail "ATLANTIDE gave '$code'"
e2e_log "updated archive: $code"

# Garbage in the archive's place: the archive error box, and the program goes on.
head -c 100000 /dev/urandom >"$archive"
e2e_type_person ROSSI MARIO 01/01/80 M "ROMA|" ""
e2e_wait_window '^ Zet - Errore di archivio $'
e2e_wait_active "$E2E_WID"
e2e_key Return
e2e_wait_gone '^ Zet - Errore di archivio $'
e2e_wait_active "$main"
kill -0 "$E2E_PID" || e2e_fail "the program ended after the archive error"
cp "$E2E_SCRATCH/newer.zet" "$archive"
e2e_key ctrl+a
e2e_type "ROMA|"
e2e_key Return Return Return
code=$(result)
[[ $code =~ ^RSS\ MRA\ 80A01\ H501\ [A-Z]$ ]] || e2e_fail "ROMA after the repair gave '$code'"
e2e_log "garbage reported, then ROMA again: $code"

# The end of the session with the selection list open: status 0 and no lock left.
[ -e "$lock" ] || e2e_fail "no lock at $lock while the program runs"
e2e_type_person ROSSI MARIO 01/01/80 M "VIGNOLA" ""
e2e_wait_window '^ Zet - Comuni selezionati'
kill -TERM "$E2E_PID"
e2e_wait_exit "$E2E_PID"
[ "$E2E_STATUS" -eq 0 ] || e2e_fail "SIGTERM ended the program with status $E2E_STATUS"
[ ! -e "$lock" ] || e2e_fail "the lock $lock was left behind"
e2e_log "SIGTERM with the list open: status 0, lock released"

# Ctrl+C in a terminal and the end of the session, with a box open.
for signal in INT HUP; do
  e2e_open_main "$folder/zet"
  e2e_type_person ROSSI MARIO 01/01/80 M "NOWHERE|" ""
  e2e_wait_window '^ Comune non trovato $'
  kill -"$signal" "$E2E_PID"
  e2e_wait_exit "$E2E_PID"
  [ "$E2E_STATUS" -eq 0 ] || e2e_fail "SIG$signal ended the program with status $E2E_STATUS"
  [ ! -e "$lock" ] || e2e_fail "SIG$signal left the lock $lock behind"
  e2e_log "SIG$signal with a box open: status 0, lock released"
done
e2e_log "passed"
