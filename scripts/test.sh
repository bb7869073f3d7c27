#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test (ctest) and zet-cf as installed,
# then again under AddressSanitizer and UndefinedBehaviorSanitizer: the engine, archive,
# calculation and command-line tests, the window tests (offscreen) and the end-to-end tests; then
# (with clang) each fuzz target for a bounded time.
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

# With clang: each fuzz target for a bounded time (ZET_FUZZ_SECONDS, default 30), starting from
# its kept inputs. A finding stops the script; its input is left in build-fuzz/findings, to be
# fixed and then kept in fuzz/inputs/<target>.
if command -v clang++ >/dev/null; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZET_WERROR=ON -DZET_SANITIZE=ON -DZET_FUZZ=ON \
    -DZET_BUILD_UI=OFF -DZET_BUILD_BENCH=OFF >/dev/null
  cmake --build "$root/build-fuzz" -j "$jobs" --target fuzz_validation fuzz_archive fuzz_sheet
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/zet-fuzz.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  mkdir -p "$root/build-fuzz/findings"
  for target in validation archive sheet; do
    mkdir -p "$scratch/corpus-$target"
    echo "fuzz_$target: ${ZET_FUZZ_SECONDS:-30} s"
    fuzzer=$root/build-fuzz/fuzz/fuzz_$target
    if ! TMPDIR=$scratch "$fuzzer" -max_total_time="${ZET_FUZZ_SECONDS:-30}" \
      -timeout=10 -max_len=8192 -print_final_stats=1 \
      -artifact_prefix="$root/build-fuzz/findings/$target-" \
      "$scratch/corpus-$target" "$root/fuzz/inputs/$target" >"$scratch/$target.log" 2>&1; then
      tail -n 60 "$scratch/$target.log"
      echo "fuzz_$target found a fault; its input is in build-fuzz/findings"
      exit 1
    fi
    grep -E '^stat::number_of_executed_units' "$scratch/$target.log"
  done
else
  echo "clang++ not found: fuzzing skipped"
fi
