#!/usr/bin/env bash
# What a blind user hears: the real Orca screen reader on a virtual desktop, the program driven by
# keyboard alone, and what Orca speaks read from its debug log. The computed code and CAP after
# Enter and after a line picked in the list, a refused date read whole after its box, the box
# itself, the code box's menu by the Menu key and Maiusc+F10, a sheet sent to the printer (as
# root, on a print queue of the test's own), the code check's verdict after a paste, Enter on a
# focused button, the help's way out, its lines under the arrow keys, its links followed and its
# picture; a list: its first row to settle, the filter's state, its counts, a row settled; a
# refused list's reason after its box; a long list's progress; the comuni's update from ANPR.
# Usage: test_orca.sh PATH/TO/zet [TRANSCRIPT]   (TRANSCRIPT receives all that Orca said)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
zet=${1:?usage: test_orca.sh PATH/TO/zet [TRANSCRIPT]}
transcript=${2:-}

. "$here/lib.sh"
[ -x "$zet" ] || e2e_fail "no program at $zet"
for tool in /usr/bin/orca speech-dispatcher espeak-ng dbus-daemon dbus-send; do
  command -v "$tool" >/dev/null || e2e_fail "no $tool: run scripts/deps.sh"
done
# Orca wants more time than a window on a loaded machine: it reads each event through the bus.
E2E_TIMEOUT=${E2E_ORCA_TIMEOUT:-60}

# A fresh account: nothing of the machine's user is read or touched, every run starts alike.
home=$E2E_SCRATCH/orca-home
mkdir -p "$home/.config" "$home/.cache" "$home/.local/share" "$home/.runtime"
chmod 700 "$home/.runtime"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
  XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$home/.runtime LANG=C.UTF-8 LC_ALL=C.UTF-8
export QT_ACCESSIBILITY=1 QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
log=$E2E_SCRATCH/orca.log
orca_out=$E2E_SCRATCH/orca.out
speechd_pid=
bus_pid=
orca_pid=

cups_dir=

# Before the harness's own cleanup: Orca, then the speech server, then what the session bus
# started (the accessibility bus and its registry), then the bus itself.
_descendants() {
  local child
  for child in $(pgrep -P "$1" 2>/dev/null); do
    _descendants "$child"
    printf '%s\n' "$child"
  done
}
orca_cleanup() {
  set +e
  local pid
  for pid in $orca_pid $speechd_pid $( [ -n "$bus_pid" ] && _descendants "$bus_pid") $bus_pid; do
    kill "$pid" 2>/dev/null || continue
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  e2e_cleanup  # the scheduler too
  if [ -n "$cups_dir" ]; then rm -rf "$cups_dir"; fi
}
trap orca_cleanup EXIT

orca_fail() {
  set +e
  e2e_log "FAIL: $*"
  e2e_log "Orca said since the last step:"
  said_since_mark | sed 's/^/[e2e]   /' >&2
  e2e_log "end of Orca's debug log:"
  tail -n 40 "$log" 2>/dev/null | sed 's/^/[e2e]   /' >&2
  cp "$log" "${E2E_ARTIFACTS:-$PWD}/orca-debug.log" 2>/dev/null &&
    e2e_log "Orca's whole debug log saved to ${E2E_ARTIFACTS:-$PWD}/orca-debug.log"
  for f in "$E2E_SCRATCH"/speechd/*.log "$XDG_RUNTIME_DIR"/speech-dispatcher/log/*.log; do
    [ -s "$f" ] || continue
    e2e_log "end of $(basename "$f"):"
    tail -n 15 "$f" | sed 's/^/[e2e]   /' >&2
  done
  if [ -s "$orca_out" ]; then
    e2e_log "Orca's output:"
    sed 's/^/[e2e]   /' "$orca_out" >&2
  fi
  e2e_fail "$*"
}

# Each expectation looks at what Orca said after the last mark: the step's own speech.
said_from=0
mark() { said_from=$(stat -c %s "$log"); }
# What Orca said after the mark, one utterance a line (a box's text spans several log lines).
said_since_mark() {
  tail -c +$((said_from + 1)) "$log" | tr '\r' ' ' | awk '
    /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]+ - / { if (u != "") print u; u = "" }
    /^[0-9][0-9]:[0-9][0-9]:[0-9][0-9]\.[0-9]+ - SPEECH OUTPUT:/ { u = $0; next }
    u != "" { u = u " " $0 }
    END { if (u != "") print u }'
}
_said() { said_since_mark | grep -aqF -- "$_want"; }
_said_like() { said_since_mark | grep -aqE -- "$_want"; }
# An utterance matching an extended regular expression.
expect_said_like() {
  local _want=$1
  e2e_poll "$E2E_TIMEOUT" _said_like || orca_fail "Orca said nothing like /$_want/ within ${E2E_TIMEOUT}s"
}
_logged() { tail -c +$((said_from + 1)) "$log" | grep -aqF -- "$_want"; }
expect_logged() {
  local _want=$1
  e2e_poll "$E2E_TIMEOUT" _logged || orca_fail "Orca's log has no \"$_want\" within ${E2E_TIMEOUT}s"
}
expect_said() {
  local _want
  for _want in "$@"; do
    e2e_poll "$E2E_TIMEOUT" _said || orca_fail "Orca did not say \"$_want\" within ${E2E_TIMEOUT}s"
  done
}

# Orca has caught up: its log has not grown for a second. Typing floods it with echoes, and a box
# that comes up meanwhile is dropped from what it says.
_log_still() {
  local size
  size=$(stat -c %s "$log")
  [ "$size" = "$_last_size" ] && return 0
  _last_size=$size
  sleep 1
  return 1
}
orca_settle() {
  _last_size=
  e2e_poll "$E2E_TIMEOUT" _log_still || orca_fail "Orca did not catch up within ${E2E_TIMEOUT}s"
}

# A session bus of the test's own; the accessibility bus starts on it at the first request.
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1) || e2e_fail "no session bus"
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
bus_pid=$(sed -n 2p <<<"$bus")
export DBUS_SESSION_BUS_ADDRESS
_e2e_remember "$bus_pid"
gsettings set org.gnome.desktop.interface toolkit-accessibility true 2>/dev/null || true
gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true 2>/dev/null || true
_a11y_bus() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null 2>&1
}
e2e_poll "$E2E_TIMEOUT" _a11y_bus || e2e_fail "the accessibility bus (org.a11y.Bus) does not start"

# A print queue of the test's own, which throws the sheet away: a scheduler needs root to run
# its backends, so without it the print step is left out.
printer=
if [ "$(id -u)" -eq 0 ] && [ -x /usr/sbin/cupsd ]; then
  cups_dir=$(mktemp -d "${TMPDIR:-/tmp}/zet-orca-cups.XXXXXX")
  e2e_start_cups "$cups_dir"
  _add_queue() { lpadmin -p ZetOrca -v file:///dev/null -m raw -E 2>"$cups_dir/lpadmin.err"; }
  e2e_poll "$E2E_TIMEOUT" _add_queue ||
    e2e_fail "lpadmin could not add the queue: $(cat "$cups_dir/lpadmin.err")"
  lpadmin -d ZetOrca 2>"$cups_dir/lpadmin.err" || e2e_fail "no default queue: $(cat "$cups_dir/lpadmin.err")"
  printer=ZetOrca
else
  e2e_log "not root: the print step is left out"
fi

e2e_start_desktop

# No sound card here: speech goes through espeak-ng into nothing, so nothing waits for a device.
conf=$XDG_CONFIG_HOME/speech-dispatcher
mkdir -p "$conf/modules" "$E2E_SCRATCH/speechd"
cat >"$conf/modules/espeak-ng-null.conf" <<'CONF'
GenericExecuteSynth "printf %s \'$DATA\' | espeak-ng -v $VOICE -s $RATE -q --stdin --stdout >/dev/null"
GenericCmdDependency "espeak-ng"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "it" "it" "utf-8"
AddVoice "en" "MALE1" "en"
AddVoice "it" "MALE1" "it"
DefaultVoice "en"
CONF
cat >"$conf/speechd.conf" <<CONF
AudioOutputMethod "libao"
AddModule "espeak-ng" "sd_generic" "espeak-ng-null.conf"
DefaultModule espeak-ng
LogLevel 3
LogDir "$E2E_SCRATCH/speechd"
CONF
printf 'default_driver=null\n' >"$HOME/.libao"
speech-dispatcher -s -t 0 -C "$conf" >"$E2E_SCRATCH/speechd/out.log" 2>&1 &
speechd_pid=$!
_e2e_remember "$speechd_pid"
_speechd_up() { [ -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" ] || ! kill -0 "$speechd_pid"; }
if ! e2e_poll "$E2E_TIMEOUT" _speechd_up || ! kill -0 "$speechd_pid" 2>/dev/null; then
  cat "$E2E_SCRATCH/speechd/"*.log >&2
  e2e_fail "speech-dispatcher did not open its socket"
fi

: >"$log"
# No braille display here: Orca would try to reach one at every change.
/usr/bin/python3 "$here/orca_run.py" "$log" --disable=braille --disable=braille-monitor \
  >"$orca_out" 2>&1 &
orca_pid=$!
_e2e_remember "$orca_pid"
disown "$orca_pid"  # its end, by SIGKILL when it does not stop in time, is no news
_orca_ready() { grep -aq 'SPEECH OUTPUT:' "$log"; }
e2e_poll "$E2E_TIMEOUT" _orca_ready || orca_fail "Orca did not start speaking"
e2e_log "Orca is running"

# From the surname field: one person typed with Enter between the fields, as office staff do,
# up to "Calcola". Orca is let to catch up at each field, as it does with a person typing: a
# flood of events makes it drop the ones it deems minor, notifications among them.
# Orca may take the focus to the next field without a word when it is behind (a caret event of
# the emptied province comes first), so its own record of the focus is waited for.
orca_fill() {
  local next=("text | Nome" "text | Nascita" "text | Sesso" "text | Comune di nascita"
    "text | Prov." "push button | Calcola") i=0 field
  for field in "$@"; do
    mark
    [ -n "$field" ] && e2e_type "$field"
    e2e_key Return
    expect_logged "locusOfFocus: [${next[i]}]"
    i=$((i + 1))
  done
}

# The main window: the surname field, by its label.
mark
e2e_open_main "$zet"
main=$E2E_MAIN
expect_said "Cognome"

# One fitting place: after the Enter that computes, the code and the CAP, with no other key.
orca_fill ROSSI MARIO 01/01/80 M "ROMA|" ""
mark
e2e_key Return
expect_said "Codice Fiscale: RSS MRA 80A01 H501 U" "CAP: 00100"

# A refused date: its box is read with title and text; back in the field, the date is read
# whole, not one character short.
orca_fill BIANCHI LUIGI 31/02/80 M "ROMA|" ""
mark
e2e_key Return
e2e_wait_window '^ Zet - Errore di immissione $'
e2e_wait_active "$E2E_WID"
expect_said "Zet - Errore di immissione" "campo n"
mark
e2e_key Return
e2e_wait_active "$main"
expect_said "31/02/80"

# Several places: each line of the list as the arrows reach it; the picked one's code and CAP.
mark
e2e_key shift+Tab shift+Tab
expect_said "Cognome"
orca_fill VERDI ANNA 23/11/95 F VIGNOLA ""
mark
e2e_key Return
e2e_wait_window '^ Zet - Comuni selezionati n° 3 $'
dialog=$E2E_WID
e2e_wait_active "$dialog"
expect_said "VIGNOLA (MO) 41058"
mark
e2e_key Down Down
expect_said "VIGNOLA-FALESINA (TN) 38057"
mark
e2e_key Return
e2e_wait_gone '^ Zet - Comuni selezionati'
expect_said "Codice Fiscale: VRD NNA 95S63 L886 P" "CAP: 38057"

# The code box's menu, by the Menu key and by Maiusc+F10: its first entry is read.
mark
e2e_key shift+Tab
expect_logged "locusOfFocus: [text | Codice Fiscale]"
mark
e2e_key Menu
expect_said "Copia"
mark
e2e_key Escape
expect_logged "locusOfFocus: [text | Codice Fiscale]"
mark
e2e_key shift+F10
expect_said "Copia"
mark
e2e_key Escape
expect_logged "locusOfFocus: [text | Codice Fiscale]"

# "Stampa", from the code box back to the button: the sheet sent is said.
if [ -n "$printer" ]; then
  mark
  e2e_key shift+Tab
  expect_said "Stampa"
  mark
  e2e_key space
  expect_said "Foglio inviato alla stampante \"$printer\""
  e2e_key Tab
fi
e2e_key Tab
expect_logged "locusOfFocus: [text | Cognome]"

# The code check: a pasted code is judged aloud without another key, a valid one and a wrong one.
e2e_key F2
e2e_wait_window '^Verifica codice fiscale$'
verify=$E2E_WID
e2e_wait_active "$verify"
e2e_clipboard_set "RSSMRA80A01H501U"
mark
e2e_key ctrl+v
expect_said "Esito: valido"
e2e_clipboard_set "RSSMRA80A01H501X"
e2e_key ctrl+a
mark
e2e_key ctrl+v
expect_said "Esito: non valido" "Carattere di controllo errato"
# Enter on the focused "Confronta con i dati" presses it; its closing sentence is said.
e2e_key Tab Tab
mark
e2e_key Return
expect_said "Il codice non corrisponde ai dati"
e2e_key Escape
e2e_wait_gone '^Verifica codice fiscale$'
e2e_wait_active "$main"

# The help says its way out when it opens.
mark
e2e_key F1
e2e_wait_window '^Zet - Guida in linea$'
expect_said "Esc chiude la guida"
# A caret: the arrow keys read the help line by line, once Orca has taken the help's focus (on a
# busy machine a key pressed before that is read from nowhere).
orca_settle
mark
e2e_key Down
expect_said "ZET calcola il codice fiscale"
# Tab from link to link, each named; Enter takes the caret to its section, whose heading is said
# and from which the arrow keys read on.
mark
e2e_key Tab
expect_said "Collegamento: Il calcolo in breve"
mark
e2e_key Tab
expect_said "Collegamento: I campi da compilare"
mark
e2e_key Return
expect_said "notification I campi da compilare"
mark
e2e_key Down
expect_said "Cognome e Nome"
e2e_key Escape
e2e_wait_gone '^Zet - Guida in linea$'
# The picture in the lists' section is read by its caption.
mark
e2e_key F1
e2e_wait_window '^Zet - Guida in linea$'
e2e_wait_active "$E2E_WID"
expect_said "Esc chiude la guida"
orca_settle
mark
e2e_key Tab Tab Tab Tab Tab Tab Tab Tab Tab
expect_said "Collegamento: Una lista di persone (F3)"
mark
e2e_key Return
expect_said "notification Una lista di persone (F3)"
_picture_said() {
  _want="La finestra Zet - Lista"
  _said && return 0
  e2e_key Down
  sleep 1
  return 1
}
mark
e2e_poll "$E2E_TIMEOUT" _picture_said || orca_fail "the picture's text was not read within ${E2E_TIMEOUT}s"
# Its line alone, not the first words of the next paragraph with it.
if said_since_mark | grep -aF "La finestra Zet - Lista" | grep -aqF "Quali file"; then
  orca_fail "the picture's line was read with the next one"
fi
e2e_key Escape
e2e_wait_gone '^Zet - Guida in linea$'

# A list (F3): the table with its counts, the counts again by Tab, and a row settled through the
# selection dialog, said without leaving the table.
cp "$here/../ui/data/lista.xlsx" "$E2E_SCRATCH/personale.xlsx"
e2e_key F3
e2e_wait_window '^Zet - Apri una lista$'
e2e_wait_active "$E2E_WID"
e2e_type "$E2E_SCRATCH/personale.xlsx"
orca_settle
mark
e2e_key Return
e2e_wait_window '^Zet - Lista$'
list=$E2E_WID
e2e_wait_active "$list"
# It opens on the first row to settle, read whole; Down reads the next, Up the first again.
expect_said "Righe della lista" "ambiguo" "Verdi" "scegliere con la colonna"
mark
e2e_key Down
expect_said "errore" "Bianchi" "Data non valida"
mark
e2e_key Up
expect_said "Verdi"
# The filter: Space and Alt+D say its new state, the keys and Orca staying on it.
mark
e2e_key Tab
expect_said "Solo le righe da sistemare check box checked"
toggle() {  # KEY, then the state Orca must say
  mark
  e2e_key "$1"
  expect_logged "SPEECH OUTPUT: '$2'"
  expect_logged "locusOfFocus: [check box | Solo le righe da sistemare]"
}
toggle space "not checked"
toggle space "checked"
toggle alt+d "not checked"
toggle alt+d "checked"
mark
e2e_key Tab
expect_said "6 righe: 2 ok"
mark
e2e_key shift+Tab shift+Tab
expect_said "Righe della lista" "Verdi"
mark
e2e_key Return
e2e_wait_window '^ Zet - Comuni selezionati n° [0-9]+ $'
e2e_wait_active "$E2E_WID"
expect_said "VIGNOLA (MO) 41058"
mark
e2e_key Return
e2e_wait_gone '^ Zet - Comuni selezionati'
expect_said "Riga 3: ok, sistemata, VRDNNA25E55L885Z"
# Closing with the settlement unsaved: the question is read; "Non salvare" closes.
mark
e2e_key Escape
e2e_wait_window '^Zet - Lista non salvata$'
expect_said "Zet - Lista non salvata" "non sono ancora salvate"
e2e_key alt+n
e2e_wait_gone '^Zet - Lista'
e2e_wait_active "$main"

# A refused list: its box, then its reason on the focused line, and the title says it.
printf 'non un foglio di calcolo\n' >"$E2E_SCRATCH/rotta.xlsx"
e2e_key F3
e2e_wait_window '^Zet - Apri una lista$'
e2e_wait_active "$E2E_WID"
e2e_type "$E2E_SCRATCH/rotta.xlsx"
orca_settle
mark
e2e_key Return
e2e_wait_window '^Zet - Lista non calcolata$'
expect_said "alert Zet - Lista" "non è una cartella di lavoro"
mark
e2e_key Return
expect_said "Zet - Lista non calcolata" "La lista non si può calcolare. read only text" \
  "rotta.xlsx: non è una cartella di lavoro"
e2e_key Escape
e2e_wait_gone '^Zet - Lista'
e2e_wait_active "$main"

# A long list: the stop button at hand while it computes, and the progress said on the way:
# "Lettura della lista..." while it is read, then "Calcolo: 40%". Which of them comes depends on
# how long each part takes here and how far behind Orca is; one must. A million rows of one
# comune take a couple of seconds on an idle machine, so every hundredth names a comune that is
# not there, each a search of its own for what was meant: some twenty seconds in all.
awk 'BEGIN { print "cognome;nome;data di nascita;sesso;comune;provincia"
             for (i = 0; i < 1000000; i++) {
               if (i % 100) print "Rossi;Mario;01/01/1980;M;Roma;RM"
               else printf "Rossi;Mario;01/01/1980;M;ROM%c%c%c;RM\n", 65 + i / 67600 % 26, 65 + i / 2600 % 26, 65 + i / 100 % 26
             } }' \
  >"$E2E_SCRATCH/lunga.csv"
e2e_key F3
e2e_wait_window '^Zet - Apri una lista$'
e2e_wait_active "$E2E_WID"
e2e_type "$E2E_SCRATCH/lunga.csv"
orca_settle
mark
e2e_key Return
e2e_wait_window '^Zet - Lista$'
expect_said "Interrompi push button"
expect_said_like "notification (Lettura della lista\.\.\.|Calcolo: [1-9][0-9]?%)"
e2e_key Escape
e2e_wait_gone '^Zet - Lista'
e2e_wait_active "$main"

# The comuni updated from ANPR's file (F4): the dialog and its first button, the file chosen, then
# the counts said at once and the report, where the focus lands, read by the arrow keys; the older
# file's question.
e2e_key F4
e2e_wait_window '^Zet - Aggiorna i comuni$'
update=$E2E_WID
e2e_wait_active "$update"
expect_said "Zet - Aggiorna i comuni" "Scegli il file"
orca_settle
mark
e2e_key space
e2e_wait_window '^Zet - Archivio dei comuni di ANPR$'
e2e_wait_active "$E2E_WID"
e2e_type "$here/../../data/anpr/ANPR_archivio_comuni.csv"
orca_settle
mark
e2e_key Return
e2e_wait_gone '^Zet - Archivio dei comuni di ANPR$'
expect_said_like "Nuovi comuni: [0-9]+; rinominati: [0-9]+; cessati: [0-9]+"
# The report has the focus (Orca names it or not, as its events come), and is read line by line.
expect_logged "locusOfFocus: [text | Cambiamenti]"
orca_settle
mark
e2e_key Down
expect_said_like "^.*SPEECH OUTPUT: 'Nuovi comuni: [0-9]+; rinominati"
mark
e2e_key Tab
expect_said "Aggiorna comunque con un file più vecchio check box not checked"
mark
e2e_key Escape
e2e_wait_gone '^Zet - Aggiorna i comuni$'
e2e_wait_active "$main"

e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
if [ -n "$transcript" ]; then
  said_from=0
  said_since_mark >"$transcript"
fi
e2e_log "passed"
