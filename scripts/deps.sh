#!/usr/bin/env bash
# Installs the Debian packages that the build, the program and the tests need; quiet and quick
# when everything is already there.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev qt6-base-dev
  # zet-cf: its command line and its JSON output
  libcli11-dev nlohmann-json3-dev
  # the icon sizes, rendered from one drawing
  librsvg2-bin
  # running the program: fonts that stand in for the ones the window names
  fonts-liberation fonts-liberation2 qt6-qpa-plugins
  # running the program: Qt's own dialogs and buttons in Italian
  qt6-translations-l10n
  # tests: a desktop under Xvfb, keyboard and clipboard, screenshots, PDF text, a print queue
  xvfb openbox x11-utils xdotool xclip imagemagick poppler-utils cups printer-driver-cups-pdf
  # tests: what a screen reader hears, through the accessibility bus on a session bus of their own
  at-spi2-core python3-pyatspi dbus-daemon dbus-bin
  # tests: what a blind user hears, from the real Orca screen reader, its speech synthesised by
  # espeak-ng through speech-dispatcher; dbus-x11 gives it a session bus on the virtual desktop
  orca speech-dispatcher espeak-ng dbus-x11
  # lists: workbooks (.xlsx, .ods) read and written back, the zip through libzip (its large
  # entries through libdeflate, and zlib for the first piece of one deflated on two cores), the
  # XML through pugixml and expat; their tests make and read fixtures with real writers and readers
  libzip-dev libdeflate-dev zlib1g-dev libpugixml-dev libexpat1-dev python3-openpyxl python3-odf libreoffice-calc-nogui
  # the list benchmark: its generated list and its timing
  python3 time util-linux
  # fuzzing: clang with its libFuzzer runtime
  clang libclang-rt-14-dev
  # the Debian package, and what checks it: Debian's checker, the manual pages, AppStream
  dpkg-dev file desktop-file-utils lintian man-db groff-base appstream
  # the package test: which programs the desktop offers in "Apri con" for a list (gio mime)
  libglib2.0-bin
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
