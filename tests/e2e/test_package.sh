#!/usr/bin/env bash
# Builds the Debian package from a configured and built tree, unpacks it into a scratch folder and
# checks what a user would get: the files and where they go, the declared dependencies, Debian's
# own checker (lintian) without an error or a warning, manual pages that render, AppStream
# metadata that validates, and that the unpacked program, started through its PATH symlink, finds
# its archive and computes a code.
# Usage: test_package.sh BUILD_DIR VERSION
set -euo pipefail
. "$(dirname "$0")/lib.sh"

build=${1:?usage: test_package.sh BUILD_DIR VERSION}
version=${2:?usage: test_package.sh BUILD_DIR VERSION}
[ -f "$build/CPackConfig.cmake" ] || e2e_fail "no CPackConfig.cmake in $build"

out=$E2E_SCRATCH/package
root=$E2E_SCRATCH/root
mkdir -p "$out" "$root"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log" >&2; e2e_fail "cpack failed"; }
deb=$out/zet_${version}_amd64.deb
[ -f "$deb" ] || { ls "$out" >&2; e2e_fail "cpack made no $(basename "$deb")"; }
e2e_log "built $(basename "$deb") ($(stat -c %s "$deb") bytes)"

# Control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zet ] || e2e_fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || e2e_fail "Version is '$(field Version)'"
[ "$(field Architecture)" = amd64 ] || e2e_fail "Architecture is '$(field Architecture)'"
[ -n "$(field Maintainer)" ] || e2e_fail "no Maintainer"
[ -n "$(field Section)" ] || e2e_fail "no Section"
[ -n "$(field Description)" ] || e2e_fail "no Description"

# Dependencies: the Qt libraries that the program links (found by dpkg-shlibdeps), the fonts and
# Qt's Italian words.
depends=$(field Depends)
e2e_log "Depends: $depends"
names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/(.*//; s/[[:space:]]//g')
for pkg in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6network6 libc6 libstdc++6 \
  fonts-liberation fonts-liberation2 qt6-translations-l10n; do
  grep -qxF "$pkg" <<<"$names" || e2e_fail "Depends does not name $pkg"
done
# Every dependency is satisfiable here: apt's dry run takes the file as it is.
apt-get install -s -qq --no-install-recommends "$deb" >"$out/apt.log" 2>&1 ||
  { cat "$out/apt.log" >&2; e2e_fail "apt-get cannot install the package"; }

# Exactly these files and links, owned by root; nothing else of the build slips in.
listing=$(dpkg-deb -c "$deb")
metainfo=$(awk '{ print $6 }' <<<"$listing" | grep '^\./usr/share/metainfo/.' || true)
[ "$(wc -l <<<"$metainfo")" = 1 ] && [ -n "$metainfo" ] ||
  e2e_fail "not one file in usr/share/metainfo: '$metainfo'"
expected="./usr/bin/zet -> ../lib/zet/zet
./usr/bin/zet-cf -> ../lib/zet/zet-cf
./usr/lib/zet/COMUNI.ZET
./usr/lib/zet/COMUNI-LICENZA.txt
./usr/lib/zet/ZET.HLP
./usr/lib/zet/ZET-LISTA.png
./usr/lib/zet/zet
./usr/lib/zet/zet-cf
./usr/share/applications/zet.desktop
./usr/share/doc/zet/changelog.gz
./usr/share/doc/zet/copyright
./usr/share/lintian/overrides/zet
./usr/share/man/man1/zet-cf.1.gz
./usr/share/man/man1/zet.1.gz
$metainfo"
for size in 16 32 48 64 128 256; do
  expected+=$'\n'"./usr/share/icons/hicolor/${size}x${size}/apps/zet.png"
done
expected+=$'\n'"./usr/share/icons/hicolor/scalable/apps/zet.svg"
actual=$(awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' <<<"$listing" |
  LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort <<<"$expected")" ] ||
  e2e_fail "package contents differ:"$'\n'"$(diff <(LC_ALL=C sort <<<"$expected") - <<<"$actual")"
owners=$(awk '{ print $2 }' <<<"$listing" | sort -u)
[ "$owners" = root/root ] || e2e_fail "files owned by $owners"

dpkg-deb -x "$deb" "$root"

# The program folder: the executable with the archive and the help beside it.
prog=$root/usr/lib/zet
[ -x "$prog/zet" ] || e2e_fail "usr/lib/zet/zet is not executable"
file -b "$prog/zet" | grep -q '^ELF 64-bit' || e2e_fail "usr/lib/zet/zet: $(file -b "$prog/zet")"
cmp -s "$prog/COMUNI.ZET" "$build/bin/COMUNI.ZET" || e2e_fail "COMUNI.ZET differs from the build's"
cmp -s "$prog/ZET.HLP" "$build/bin/ZET.HLP" || e2e_fail "ZET.HLP differs from the build's"
file -b "$prog/ZET-LISTA.png" | grep -q '^PNG image data' || e2e_fail "the help's picture is not a PNG"
for f in COMUNI.ZET ZET.HLP ZET-LISTA.png; do
  [ "$(stat -c %a "$prog/$f")" = 644 ] || e2e_fail "$f has mode $(stat -c %a "$prog/$f")"
done
[ "$(readlink -f "$root/usr/bin/zet")" = "$(readlink -f "$prog/zet")" ] ||
  e2e_fail "usr/bin/zet does not lead to the program folder"

# The command line, through its command on the PATH, reads the same archive.
cf=$(env PATH="$root/usr/bin:$PATH" zet-cf calcola Rossi Mario 01/01/80 M "roma|") ||
  e2e_fail "zet-cf calcola failed"
[ "$cf" = RSSMRA80A01H501U ] || e2e_fail "zet-cf calcola printed '$cf'"

# The menu entry and its icon.
desktop=$root/usr/share/applications/zet.desktop
desktop-file-validate "$desktop" || e2e_fail "zet.desktop is not valid"
for line in 'Name=ZET' 'Exec=zet --lista %f' 'Icon=zet' 'Type=Application'; do
  grep -qx "$line" "$desktop" || e2e_fail "zet.desktop lacks '$line'"
done
# "Apri con" offers ZET for the three kinds of list, as the desktop's own tool reads the entry
# (it lists only programs it finds on the PATH).
apps=$E2E_SCRATCH/apps
mkdir -p "$apps/applications"
cp "$desktop" "$apps/applications/"
update-desktop-database "$apps/applications" || e2e_fail "update-desktop-database failed"
for type in application/vnd.openxmlformats-officedocument.spreadsheetml.sheet \
  application/vnd.oasis.opendocument.spreadsheet text/csv; do
  offered=$(env PATH="$root/usr/bin:$PATH" XDG_DATA_DIRS="$apps:/usr/share" \
    XDG_DATA_HOME="$apps/none" XDG_CONFIG_HOME="$apps/none" gio mime "$type" 2>&1) ||
    e2e_fail "gio mime $type: $offered"
  grep -qx $'\tzet.desktop' <<<"$offered" || e2e_fail "ZET is not offered for $type: $offered"
done
grep -Eq '^Categories=(.*;)?Office;' "$desktop" || e2e_fail "zet.desktop is not in the Office menu"
grep -Eq '^GenericName=.' "$desktop" || e2e_fail "zet.desktop has no GenericName"
grep -Eq '^Comment=.' "$desktop" || e2e_fail "zet.desktop has no Comment"
for size in 16 32 48 64 128 256; do
  png=$root/usr/share/icons/hicolor/${size}x${size}/apps/zet.png
  file -b "$png" | grep -q "^PNG image data, $size x $size," ||
    e2e_fail "${size}x${size} icon: $(file -b "$png")"
done

# Debian's checker: no error and no warning. The hardening flags are only information to lintian
# but are meant to be there all the same.
lintian --fail-on error,warning --display-info "$deb" >"$out/lintian.log" 2>&1 ||
  { cat "$out/lintian.log" >&2; e2e_fail "lintian found errors or warnings"; }
if grep -E '^[EWI]: .*(hardening-no-|unstripped-binary)' "$out/lintian.log" >&2; then
  e2e_fail "the program is not built as Debian hardens its packages"
fi
e2e_log "lintian: $(grep -c '^[EWIPX]:' "$out/lintian.log" || true) notes, none an error or warning"

# The copyright file and the note beside the archive name every source of the place data and
# every licence that data/README.md names.
sources=$(sed -n '/^## Sources/,$p' "$(dirname "$0")/../../data/README.md" | tr '\n' ' ' | tr -s ' ' |
  grep -oE '(npm package|repository) [^ ,;()]+[^ ,;().]|CC BY(-SA)? [0-9.]+[0-9]( IT)?' |
  sed -E 's/^(npm package|repository) //' | grep -vx named | sort -u)
[ -n "$sources" ] || e2e_fail "data/README.md names no source"
for doc in usr/share/doc/zet/copyright usr/lib/zet/COMUNI-LICENZA.txt; do
  text=$(tr '\n' ' ' <"$root/$doc" | tr -s ' ')
  while read -r source; do
    grep -qF "$source" <<<"$text" || e2e_fail "$doc does not name $source"
  done <<<"$sources"
done

# The changelog's newest entry is this version.
zcat "$root/usr/share/doc/zet/changelog.gz" >"$out/changelog"
changelog_version=$(dpkg-parsechangelog -l "$out/changelog" -S Version)
[ "$changelog_version" = "$version" ] ||
  e2e_fail "changelog.gz begins with version $changelog_version, not $version"

# Every command on the PATH has a manual page that man renders without a complaint.
for cmd in "$root"/usr/bin/*; do
  page=$root/usr/share/man/man1/$(basename "$cmd").1.gz
  [ -f "$page" ] || e2e_fail "no manual page for $(basename "$cmd")"
done
for page in "$root"/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || e2e_fail "man $name: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>&1) || e2e_fail "man -l $name failed: $text"
  grep -q "^NOME" <<<"$text" && grep -q "^ *$name - " <<<"$text" ||
    e2e_fail "man $name shows no name line:"$'\n'"$text"
  grep -q "ZET $version" <<<"$text" || e2e_fail "man $name does not give version $version"
done

# The command line's --help and its manual page name the same options.
options() { grep -oE '(^|[^[:alnum:]-])--?[[:alpha:]][[:alnum:]-]*' | sed 's/^[^-]*//' | sort -u; }
help_options=$(for cmd in "" calcola verifica omocodici lotto archivio "archivio aggiorna" "archivio info" "archivio ripristina"; do
  "$root/usr/bin/zet-cf" $cmd --help; done 2>&1 | options)
page_options=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$root/usr/share/man/man1/zet-cf.1.gz" | options)
[ "$help_options" = "$page_options" ] || e2e_fail "zet-cf --help and zet-cf(1) differ:"$'\n'"$(
  diff <(echo "$help_options") <(echo "$page_options"))"

# AppStream: the file is named after its id, validates, points at the menu entry and knows this
# release.
metafile=$root/${metainfo#./}
appstreamcli validate --no-net "$metafile" >"$out/appstream.log" 2>&1 ||
  { cat "$out/appstream.log" >&2; e2e_fail "the AppStream metadata does not validate"; }
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metafile")
[ "$(basename "$metafile")" = "$id.metainfo.xml" ] || e2e_fail "$(basename "$metafile") holds id '$id'"
grep -q '<launchable type="desktop-id">zet.desktop</launchable>' "$metafile" ||
  e2e_fail "the AppStream metadata does not name zet.desktop"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$metafile" ||
  e2e_fail "the AppStream metadata has no release $version"

# The unpacked program, started through the command on the PATH, computes a code.
e2e_start_desktop
e2e_open_main env PATH="$root/usr/bin:$PATH" zet
e2e_type_person ROSSI MARIO 01/01/80 M "ROMA|" ""
e2e_expect_result "RSS MRA 80A01 H501 U"
e2e_log "unpacked program computed $(e2e_clipboard)"

e2e_key alt+F4
e2e_wait_exit "$E2E_PID"
e2e_log "passed"
