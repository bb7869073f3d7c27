#!/usr/bin/env bash
# zet-cf as installed: into a scratch prefix with the window, called through its command on the
# PATH, reading the COMUNI.ZET installed beside it. Usage: test_installed.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --component zet >/dev/null
export PATH="$prefix/bin:$PATH"
fail() { echo "zet-cf installed: $*" >&2; exit 1; }
[ "$(command -v zet-cf)" = "$prefix/bin/zet-cf" ] || fail "zet-cf is not on the PATH"

code=$(zet-cf calcola Rossi Mario 01/01/80 M "roma|") || fail "calcola exited with $?"
[ "$code" = RSSMRA80A01H501U ] || fail "calcola printed '$code'"

json=$(zet-cf verifica --json RSSMRA80A01H50MM) || fail "verifica exited with $?"
for part in '"valido":true' '"omocodico":true' '"codice_base":"RSSMRA80A01H501U"' \
  '"nome":"ROMA","provincia":"RM"'; do
  grep -qF "$part" <<<"$json" || fail "verifica --json lacks $part: $json"
done

# A spreadsheet's list: every row back, in order, bad rows told; exit status 1 for them.
status=0
zet-cf lotto "$here/data/spreadsheet.csv" -o "$prefix/out.csv" || status=$?
[ "$status" = 1 ] || fail "lotto exited with $status"
cmp "$prefix/out.csv" "$here/data/spreadsheet.expected.csv" || fail "lotto's list differs"
status=0
zet-cf lotto <"$here/data/spreadsheet.csv" >"$prefix/piped.csv" 2>"$prefix/err" || status=$?
# Standard error holds the summary alone.
summary="zet-cf: 10 righe: 5 ok, 2 errore, 1 ambiguo, 1 non_trovato, 1 vuote; colonne non usate: Reparto, Note"
[ "$status" = 1 ] && [ "$(cat "$prefix/err")" = "$summary" ] ||
  fail "lotto through pipes: $status, $(cat "$prefix/err")"
cmp "$prefix/piped.csv" "$here/data/spreadsheet.expected.csv" || fail "lotto through pipes differs"

echo "zet-cf installed: passed"
