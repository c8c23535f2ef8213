#!/usr/bin/env bash
# scripts/fuzz.sh with stand-ins for cmake and the fuzzers, its source and
# build folders holding blanks: every listed fuzzer runs once on its work and
# seed folders under the fuzz leak suppressions, a failing one fails the run,
# and a run with nothing to fuzz does not pass. Usage: fuzz-test.sh SCRIPTS-FOLDER
source "$(dirname "$0")/standins.sh"

src="$work/source tree"
mkdir -p "$src/scripts" "$src/tests/fuzz"
cp "$scripts/fuzz.sh" "$src/scripts/"
: >"$src/tests/fuzz/lsan.supp"
log_file="$work/calls.log"
list="$work/list"

# run_fuzz BUILD-DIR ("" for the default) LIST-LINE...: the stand-in cmake
# writes the lines as the fuzzer list (none: no list at all). Leaves $code,
# $out and $log (the calls, one a line).
run_fuzz() {
    local build="$1"
    shift
    new_path
    : >"$log_file"
    rm -f "$list"
    if [ "$#" -gt 0 ]; then printf '%s\n' "$@" >"$list"; fi
    standin cmake '
if [ "$1" = --build ]; then echo "cmake --build $2" >>"'"$log_file"'"; exit 0; fi
while [ "$1" != -B ]; do shift; done
echo "cmake -B $2" >>"'"$log_file"'"
mkdir -p "$2/tests/fuzz"
rm -f "$2/tests/fuzz/fuzzers.txt"
if [ -e "'"$list"'" ]; then cp "'"$list"'" "$2/tests/fuzz/fuzzers.txt"; fi'
    local env=(FUZZ_SECONDS=2 PATH="$run_path")
    if [ -n "$build" ]; then env+=(FUZZ_BUILD_DIR="$build"); fi
    set +e
    # Text on fuzz.sh's own input, which no program it runs may take.
    out="$(cd "$work" && env -u LSAN_OPTIONS "${env[@]}" "$bash_program" "$src/scripts/fuzz.sh" 2>&1 <<<"typed at the terminal")"
    code=$?
    set -e
    log="$(<"$log_file")"
}

# program PATH EXIT: a stand-in fuzzer or seed writer that records its name,
# the time and artifact options, its folders and the leak suppressions file
# LSAN_OPTIONS names, if any (each in []). It reads its standard input to the
# end, as a program may, and records what it got there.
program() {
    mkdir -p "$(dirname "$1")"
    cat >"$1" <<PROGRAM
#!$bash_program
line="\${0##*/}"
for a; do
    case "\$a" in -max_total_time=*|-artifact_prefix=*|[!-]*) line+=" [\$a]" ;; esac
done
if [[ "\${LSAN_OPTIONS:-}" =~ (^|:)suppressions=(\"([^\"]*)\"|([^:]*)) ]]; then
    line+=" [suppressions=\${BASH_REMATCH[3]}\${BASH_REMATCH[4]}]"
fi
echo "\$line" >>"$log_file"
input="\$(cat)"
if [ -n "\$input" ]; then echo "\${0##*/} read: \$input" >>"$log_file"; fi
echo "Done 7 runs in 2 second(s)"
exit $2
PROGRAM
    chmod +x "$1"
}
ran() {  # ran BUILD NAME: the record of one fuzzer's run
    printf '%s [-max_total_time=2] [-artifact_prefix=%s/] [%s] [%s] [suppressions=%s]' \
        "$2" "$1/artifacts/$2" "$1/corpus/$2" "$src/tests/fuzz/corpus/$2" "$src/tests/fuzz/lsan.supp"
}

tab=$'\t'
# Each fuzzer runs once, the seed writer first, under a build folder named or
# by default; both hold a blank.
for build in "$work/fuzz build" ""; do
    where="${build:-$src/build-fuzz}"
    bin="$where/tests/fuzz"
    program "$bin/first_fuzzer" 0
    program "$bin/second_fuzzer" 0
    program "$bin/seed_writer" 0
    run_fuzz "$build" "first_fuzzer${tab}$bin/first_fuzzer" "second_fuzzer${tab}$bin/second_fuzzer${tab}$bin/seed_writer"
    expect_eq "build in \"$where\": exit" 0 "$code"
    expect_eq "build in \"$where\": calls" "cmake -B $where
cmake --build $where
$(ran "$where" first_fuzzer)
seed_writer [$where/corpus/second_fuzzer]
$(ran "$where" second_fuzzer)" "$log"
done

# A fuzzer that finds something fails the run, which goes on with the rest.
where="$work/fuzz build"
bin="$where/tests/fuzz"
program "$bin/first_fuzzer" 1
program "$bin/second_fuzzer" 0
run_fuzz "$where" "first_fuzzer${tab}$bin/first_fuzzer" "second_fuzzer${tab}$bin/second_fuzzer"
expect_eq "a failing fuzzer: exit" 1 "$code"
expect_contains "a failing fuzzer: named" "failed: first_fuzzer" "$out"
expect_contains "a failing fuzzer: the next one ran" "$(ran "$where" second_fuzzer)" "$log"

# Nothing fuzzed is not a pass: no list, or an empty one.
run_fuzz "$where"
if [ "$code" -eq 0 ]; then fail "no fuzzer list: exit 0: $out"; fi
run_fuzz "$where" ""
if [ "$code" -eq 0 ]; then fail "an empty fuzzer list: exit 0: $out"; fi

finish
