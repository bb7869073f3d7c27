#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (ctest) and zet-cf as installed,
# then again under AddressSanitizer and UndefinedBehaviorSanitizer: the engine, archive,
# calculation and command-line tests, the window tests (offscreen) and the keyboard end-to-end
# test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
jobs=$(nproc)

cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZET_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
# The command line as a user gets it: installed, then run through its command on the PATH.
"$root/tests/cli/test_installed.sh" "$root/build"

cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZET_WERROR=ON \
  -DZET_SANITIZE=ON -DZET_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
# Leaks of system libraries that Qt loads are listed, each with its reason, in lsan.supp. The
# package and printing tests are left out: they add nothing a sanitizer would see.
LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs" -LE package -E e2e_print
