#!/usr/bin/env bash
# Installs what is missing, checks the sources' layout, builds everything and runs every test: the normal
# build, once more with TMPDIR on a noexec mount (as hardened machines mount /tmp), then the tests again
# under AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each fuzz target.
# Stops at the first stage that fails, with a non-zero exit status.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
# install-deps.sh installs the locales' sources, so a test that cannot make its
# locale fails here instead of skipping.
export PLANORA_REQUIRE_LOCALES=1
bash "$here/scripts/install-deps.sh"

echo "== layout"
bash "$here/scripts/check-format.sh"

echo "== build and test"
bash "$here/scripts/build.sh" "$here/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLANORA_WERROR=ON
ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300

echo "== tests with TMPDIR mounted noexec"
# In a user and mount namespace of its own (no root needed), so the mount is seen
# by these tests only and ends with them.
noexec="$here/build/noexec-tmp"
mkdir -p "$noexec"
# shellcheck disable=SC2016 # expanded by the shell inside the namespace
in_namespace='mount -t tmpfs -o noexec,nosuid,nodev planora-tmp "$1" && TMPDIR="$1" exec "${@:2}"'
# Tried first with nothing to run: a kernel or container may refuse the namespace or the mount in it.
if ! unshare -rm bash -c "$in_namespace" noexec-tmp "$noexec" true 2>/dev/null; then
  echo "unshare -rm or a mount in it is not permitted here: the run with a noexec TMPDIR is left out"
else
  unshare -rm bash -c "$in_namespace" noexec-tmp "$noexec" \
    ctest --test-dir "$here/build" -j "$jobs" --output-on-failure --timeout 300
fi

echo "== sanitizers"
if [ "$(ulimit -v)" != unlimited ]; then
  echo "note: virtual memory is limited (ulimit -v $(ulimit -v)); the sanitizer build's tools may abort under it"
fi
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
