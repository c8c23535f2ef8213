# Sourced by the scripts' tests: a temporary folder that is removed on exit,
# stand-in commands that record how they were called, and the checks.
# The PATH the scripts see holds only the stand-ins and a few real tools, so a
# command the test did not provide (sudo, say) is really absent.
set -euo pipefail

scripts="$(cd "$1" && pwd)"  # the scripts folder under test
# The stand-ins are programs: they are made under the build folder (WORK-PARENT),
# which must let programs run, not in TMPDIR, which may be mounted noexec.
parent="$(mkdir -p "${2:-${TMPDIR:-/tmp}}" && cd "${2:-${TMPDIR:-/tmp}}" && pwd)"
work="$(mktemp -d "$parent/planora scripts.XXXXXX")"  # a blank on purpose
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
bash_program="$BASH"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
    if [ "$2" != "$3" ]; then
        fail "$1"
        printf '  expected: %s\n  actual:   %s\n' "${2//$'\n'/$'\n'            }" "${3//$'\n'/$'\n'            }" >&2
    fi
}

# expect_contains WHAT NEEDLE HAYSTACK
expect_contains() {
    case "$3" in
        *"$2"*) ;;
        *) fail "$1: no \"$2\" in: $3" ;;
    esac
}

# new_path [TOOL...]: a fresh folder of stand-ins ($standins) and one of real
# tools ($tools), the usual ones and those named; $run_path holds exactly these
# two, for the script under test.
new_path() {
    standins="$(mktemp -d "$work/bin XXXXXX")"
    tools="$(mktemp -d "$work/tools XXXXXX")"
    local t real
    for t in env cat cp mkdir rm tail grep sed sort find dirname git nproc sleep "$@"; do
        real="$(PATH=/usr/local/bin:/usr/bin:/bin type -P "$t")" || continue
        ln -s "$real" "$tools/$t"
    done
    run_path="$standins:$tools"
}

# standin NAME BODY: a command that runs BODY (bash) with its arguments.
standin() {
    printf '#!%s\nset -u\n%s\n' "$bash_program" "$2" >"$standins/$1"
    chmod +x "$standins/$1"
}

finish() {
    if [ "$failures" -gt 0 ]; then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# make_locale NAME: compiles NAME (xx_XX.UTF-8) with localedef into $locpath,
# the folder to give as LOCPATH, so a test runs under a locale the machine
# lacks. Fails when localedef cannot make it here.
locpath="$work/locales"
make_locale() {
    mkdir -p "$locpath"
    [ -e "$locpath/$1/LC_CTYPE" ] && return 0
    LC_ALL=C localedef -i "${1%%.*}" -f "${1#*.}" "$locpath/$1" >/dev/null 2>&1 && [ -e "$locpath/$1/LC_CTYPE" ]
}
