#!/usr/bin/env bash
# Checks that every C++ source file is laid out as .clang-format says; lists
# the files that are not and exits 1. With --fix, formats them in place.
# The files are the ones git tracks; where git cannot list them (no .git, or a
# tree git refuses, e.g. owned by another user) they are found on disk instead.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
format="${CLANG_FORMAT:-clang-format}"
if ! command -v "$format" >/dev/null; then
  echo "no $format: install the clang-format package (scripts/install-deps.sh)" >&2
  exit 2
fi
files=()
top="$(git rev-parse --show-toplevel 2>/dev/null || true)"
if [ -n "$top" ] && [ "$(cd "$top" && pwd -P)" = "$(pwd -P)" ] && listed="$(git ls-files -- '*.cpp' '*.h')"; then
  mapfile -t files < <(printf '%s\n' "$listed" | sed '/^$/d')
else
  # Build folders and hidden folders hold generated or foreign files.
  mapfile -t files < <(find . -mindepth 1 \( -path './build*' -o -name '.*' \) -prune -o \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print | sed 's|^\./||' | sort)
  echo "git lists no files here; checking the ${#files[@]} C++ files found on disk"
fi
if [ "${#files[@]}" -eq 0 ]; then
  echo "no C++ files found to check" >&2
  exit 1
fi
if [ "${1:-}" = "--fix" ]; then
  "$format" -i -- "${files[@]}"
  exit 0
fi
bad=()
for f in "${files[@]}"; do
  if ! "$format" --dry-run -Werror -- "$f" >/dev/null 2>&1; then bad+=("$f"); fi
done
if [ "${#bad[@]}" -gt 0 ]; then
  printf 'not formatted: %s\n' "${bad[@]}"
  echo "${#bad[@]} of ${#files[@]} files; scripts/check-format.sh --fix formats them"
  exit 1
fi
echo "${#files[@]} files formatted"
