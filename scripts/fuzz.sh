#!/usr/bin/env bash
# Builds every libFuzzer target with clang in build-fuzz/ (or FUZZ_BUILD_DIR) and runs each one for
# FUZZ_SECONDS (30) seconds on its seed corpus tests/fuzz/corpus/<name>/.
# Exits non-zero when a fuzzer finds a crash, a leak or a hang, and when there is no fuzzer to run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
jobs="$(nproc)"
if [ "$jobs" -gt 4 ]; then jobs=4; fi

# The libraries get coverage and sanitizers too; the fuzzers add libFuzzer's main.
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DPLANORA_BUILD_FUZZERS=ON -DPLANORA_BUILD_GUI=OFF -DPLANORA_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target planora_fuzzers -j "$jobs"

list="$build/tests/fuzz/fuzzers.txt"
if [ ! -f "$list" ]; then
  echo "no fuzzer list: $list" >&2
  exit 1
fi

ran=0
failed=()
# One fuzzer a line, its fields split by tabs (the paths may hold blanks). The
# list is read on its own descriptor, so no program run here can swallow it.
while IFS=$'\t' read -r -u 3 name program seedwriter; do
  [ -n "$name" ] || continue
  seeds="$here/tests/fuzz/corpus/$name"
  work="$build/corpus/$name"        # new inputs go here, not into the sources
  artifacts="$build/artifacts/$name"
  mkdir -p "$work" "$artifacts" "$seeds"
  if [ -n "$seedwriter" ]; then "$seedwriter" "$work" </dev/null; fi
  echo "== fuzz $name (${seconds}s)"
  ran=$((ran + 1))
  if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 LSAN_OPTIONS="suppressions=\"$here/tests/fuzz/lsan.supp\"" "$program" -max_total_time="$seconds" -timeout=25 \
      -rss_limit_mb=2048 -artifact_prefix="$artifacts/" -print_final_stats=1 "$work" "$seeds" \
      </dev/null >"$build/$name.log" 2>&1; then
    tail -n 60 "$build/$name.log"
    echo "!! $name failed; the input is in $artifacts/"
    failed+=("$name")
  else
    grep -E "^(stat::number_of_executed_units|Done)" "$build/$name.log" || true
  fi
done 3<"$list"

# A run that fuzzed nothing must not pass for one that found nothing.
if [ "$ran" -eq 0 ]; then
  echo "no fuzz targets in $list" >&2
  exit 1
fi

if [ "${#failed[@]}" -gt 0 ]; then
  echo "fuzz targets that failed: ${failed[*]}"
  exit 1
fi
