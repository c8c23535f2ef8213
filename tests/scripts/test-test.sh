#!/usr/bin/env bash
# scripts/test.sh copied into a source tree with a blank, its stages stand-ins:
# the scripts it calls (install-deps.sh, check-format.sh, build.sh, fuzz.sh),
# ctest, unshare and mount. Each stage runs once, in order, with what it must
# be given (the leak suppressions, a noexec TMPDIR, the locales required); the
# first stage that fails ends the run with a non-zero exit.
# Usage: test-test.sh SCRIPTS-FOLDER WORK-PARENT
source "$(dirname "$0")/standins.sh"

src="$work/source tree"
mkdir -p "$src/scripts" "$src/tests"
cp "$scripts/test.sh" "$src/scripts/"
log_file="$work/calls.log"

# The facts each stand-in records after its name: the folder it builds or
# tests, then the environment it was given.
facts='
line="$stage"
[ -z "${dir:-}" ] || line+=" ${dir#"$SRC/"}"
[[ "${LSAN_OPTIONS:-}" =~ suppressions=\"([^\"]*)\" ]] && line+=" suppressions=${BASH_REMATCH[1]#"$SRC/"}"
[ -z "${TMPDIR:-}" ] || line+=" TMPDIR=${TMPDIR#"$SRC/"}"
[ -z "${PLANORA_REQUIRE_LOCALES:-}" ] || line+=" locales-required"
echo "$line" >>"$LOG"
# A failing stage exits 7.
[ "$stage" != "${STANDIN_FAIL:-}" ] || exit 7
exit 0'

# run_test [ENV=VALUE...]: test.sh with fresh stand-ins. STANDIN_FAIL=STAGE
# fails that stage; STANDIN_UNSHARE=no refuses user namespaces. Leaves $code,
# $out and $log (the stages, one a line).
run_test() {
    new_path true
    : >"$log_file"
    ln -s "$bash_program" "$tools/bash"
    local s
    for s in install-deps check-format fuzz; do
        printf 'stage=%s\n%s\n' "$s" "$facts" >"$src/scripts/$s.sh"
    done
    chmod +x "$src/scripts/fuzz.sh"
    printf 'dir="$1"\nstage=build\n[ "${dir#"$SRC/"}" = build ] || stage=build-asan\n%s\n' "$facts" \
        >"$src/scripts/build.sh"
    standin ctest '
[ "$1" = --test-dir ] || { echo "ctest stand-in: no --test-dir first" >&2; exit 2; }
dir="$2"
stage=ctest
[ -z "${TMPDIR:-}" ] || stage=ctest-noexec
[ "${dir#"$SRC/"}" = build ] || stage=ctest-asan'"$facts"
    # unshare -rm COMMAND...: runs the command, as a namespace would, unless refused.
    standin unshare '
[ "${STANDIN_UNSHARE:-yes}" = yes ] || { echo "unshare: unshare failed: Operation not permitted" >&2; exit 1; }
[ "$1" = -rm ] || { echo "unshare stand-in: not -rm: $1" >&2; exit 2; }
shift
echo "unshare -rm" >>"$LOG"
exec "$@"'
    # Records a tmpfs mounted noexec and where; any other mount is a failure.
    standin mount '
[ "$1 $2 $3" = "-t tmpfs -o" ] && [[ ",$4," == *,noexec,* ]] || { echo "mount stand-in: $*" >&2; exit 32; }
echo "mount noexec tmpfs ${6#"$SRC/"}" >>"$LOG"'
    set +e
    out="$(cd "$work" && env -u TMPDIR -u LSAN_OPTIONS -u PLANORA_REQUIRE_LOCALES SRC="$src" LOG="$log_file" \
        PATH="$run_path" "$@" "$bash_program" "$src/scripts/test.sh" 2>&1)"
    code=$?
    set -e
    log="$(<"$log_file")"
}

# Every stage, in order. Locales are required everywhere; the tests run a second time
# with TMPDIR on a noexec mount (the namespace and mount tried first); the sanitizer
# build is listed, and its tests run, under the leak suppressions.
all_stages="install-deps locales-required
check-format locales-required
build build locales-required
ctest build locales-required
unshare -rm
mount noexec tmpfs build/noexec-tmp
unshare -rm
mount noexec tmpfs build/noexec-tmp
ctest-noexec build TMPDIR=build/noexec-tmp locales-required
build-asan build-asan suppressions=tests/lsan.supp locales-required
ctest-asan build-asan suppressions=tests/lsan.supp locales-required
fuzz locales-required"
run_test
expect_eq "all pass: exit" 0 "$code"
expect_eq "all pass: stages" "$all_stages" "$log"

# A failing stage ends the run: nothing after it runs.
for stage in install-deps check-format build ctest ctest-noexec build-asan ctest-asan fuzz; do
    run_test STANDIN_FAIL="$stage"
    expect_eq "$stage fails: exit" 7 "$code"
    expect_eq "$stage fails: stages" "$(sed "/^$stage /q" <<<"$all_stages")" "$log"
done

# No user namespaces here: said in one line, and the rest still runs.
run_test STANDIN_UNSHARE=no
expect_eq "no user namespaces: exit" 0 "$code"
expect_eq "no user namespaces: stages" "$(grep -v -e '^unshare' -e '^mount' -e '^ctest-noexec' <<<"$all_stages")" "$log"
expect_contains "no user namespaces: said" "unshare -rm or a mount in it is not permitted here" "$out"

# A virtual memory limit is named before the sanitizer build.
if (ulimit -S -v 16000000) 2>/dev/null; then
    limited() { ulimit -S -v 16000000 && "$@"; }
    out="$(limited run_test; echo "$out")"
    expect_contains "under ulimit -v: said" "virtual memory is limited (ulimit -v 16000000)" "$out"
fi

finish
