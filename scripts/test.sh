#!/usr/bin/env bash
# Installs what is missing, checks the sources' layout, builds everything and runs every test: the normal
# build, then the tests again under AddressSanitizer and UndefinedBehaviorSanitizer,
# then a short run of each fuzz target.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
bash "$here/scripts/install-deps.sh"

echo "== layout"
bash "$here/scripts/check-format.sh"

echo "== build and test"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANORA_WERROR=ON
ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300

echo "== sanitizers"
# The build runs each test program to list its tests: under a LOCPATH, glibc's
# leak would fail that listing as it would the tests, so both take the suppressions.
lsan="suppressions=\"$here/tests/lsan.supp\""
LSAN_OPTIONS="$lsan" bash "$here/scripts/build.sh" "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug \
  -DPLANORA_SANITIZE=ON -DPLANORA_WERROR=ON -DPLANORA_BUILD_BENCHMARKS=OFF
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 LSAN_OPTIONS="$lsan" \
  ctest --test-dir "$here/build-asan" -j "$jobs" --output-on-failure --timeout 600

if [ -x "$here/scripts/fuzz.sh" ]; then
  echo "== fuzz"
  bash "$here/scripts/fuzz.sh"
fi
