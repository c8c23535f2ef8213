#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins for dpkg-query, id, sudo and
# apt-get: what it installs, how (as root, through sudo, or not at all) and
# its exit status. Usage: install-deps-test.sh SCRIPTS-FOLDER
source "$(dirname "$0")/standins.sh"

# A package's dpkg status comes from $status_dir/NAME, one line per
# architecture ("-" for a package dpkg does not know); any other package has
# the status in $status_dir/ANY, else is installed.
status_dir="$work/status"
# dpkg-query -W -f FORMAT NAME: FORMAT once per architecture, ${Status} filled
# in and its escapes (\n, \t, \\) read as dpkg-query reads them, so a format
# that loses its line end runs two architectures' statuses together.
dpkg_query_body="$(
    cat <<'BODY'
pkg="${!#}"
format=""
while [ "$#" -gt 1 ]; do
    case "$1" in
        -f | --showformat) format="$2"; shift ;;
        -f=* | --showformat=*) format="${1#*=}" ;;
    esac
    shift
done
if [ -z "$format" ]; then echo "dpkg-query stand-in: no -f format" >&2; exit 2; fi
f="$status_dir/$pkg"
statuses="install ok installed"
if [ -e "$f" ]; then statuses="$(<"$f")"; elif [ -e "$status_dir/ANY" ]; then statuses="$(<"$status_dir/ANY")"; fi
if [ "$statuses" = "-" ]; then echo "dpkg-query: no packages found matching $pkg" >&2; exit 1; fi
while IFS= read -r status; do
    out="${format//'${Status}'/$status}"
    case "$out" in *'${'*) echo "dpkg-query stand-in: a field it does not know: $format" >&2; exit 2 ;; esac
    printf '%b' "$out"
done <<<"$statuses"
BODY
)"

# run_case NAME UID SUDO(yes|no) FAIL(""|update|install|sudo) PACKAGE=STATUS...
# (ANY=STATUS: every package not named)
# Leaves $code, $log (the calls, one a line) and $err (stderr).
run_case() {
    local name="$1" uid="$2" sudo="$3" failing="$4"
    shift 4
    new_path
    rm -rf "$status_dir"
    mkdir -p "$status_dir"
    local entry
    for entry in "$@"; do printf '%s' "${entry#*=}" >"$status_dir/${entry%%=*}"; done
    log_file="$work/calls.log"
    : >"$log_file"
    standin dpkg-query "status_dir=${status_dir@Q}
$dpkg_query_body"
    standin id '[ "${1:-}" = "-u" ] && echo "${STANDIN_UID}"'
    if [ "$sudo" = yes ]; then
        standin sudo '
echo sudo >>"'"$log_file"'"
[ "'"$failing"'" = sudo ] && { echo "sudo: a password is required" >&2; exit 1; }
STANDIN_UID=0 exec "$@"'
    fi
    # Records the command, -y when given and the package names.
    standin apt-get '
words=()
yes=""
for a in "$@"; do
  case "$a" in -y) yes=" -y" ;; -*) ;; *) words+=("$a") ;; esac
done
rest="${words[*]:1}"
echo "apt-get as uid ${STANDIN_UID} (${DEBIAN_FRONTEND:-interactive}): ${words[0]}$yes${rest:+ $rest}" >>"'"$log_file"'"
[ "${words[0]}" = "'"$failing"'" ] && exit 100
exit 0'
    set +e
    err="$(env "${locale_env[@]}" STANDIN_UID="$uid" PATH="$run_path" "$bash_program" "$scripts/install-deps.sh" \
        2>&1 >/dev/null)"
    code=$?
    set -e
    log="$(<"$log_file")"
    current="$name${locale_label:+ ($locale_label)}"
}

root_installs() {  # the calls that install PACKAGES as root: update, then install
    printf 'apt-get as uid 0 (noninteractive): update\napt-get as uid 0 (noninteractive): install -y %s' "$*"
}
through_sudo() {
    printf 'sudo\napt-get as uid 0 (noninteractive): update\nsudo\napt-get as uid 0 (noninteractive): install -y %s' "$*"
}

# The whole table, run in the test's own locale and under Turkish settings.
table() {
    # Nothing missing: no apt at all, whoever runs it.
    for uid in 0 1000; do
        run_case "nothing missing, uid $uid" "$uid" no ""
        expect_eq "$current: exit" 0 "$code"
        expect_eq "$current: calls" "" "$log"
    done
    # A package of two architectures is installed when one of them is.
    for statuses in "hold ok installed" $'install ok installed\ninstall ok installed' \
        $'deinstall ok config-files\ninstall ok installed' $'install ok installed\npurge ok not-installed'; do
        run_case "installed as \"${statuses//$'\n'/\", \"}\"" 1000 no "" clang-format="$statuses"
        expect_eq "$current: exit" 0 "$code"
        expect_eq "$current: calls" "" "$log"
    done

    # Missing as root: update, then install exactly what is missing.
    while IFS='|' read -r status pkg; do
        run_case "$status, as root" 0 no "" "$pkg=$status"
        expect_eq "$current: exit" 0 "$code"
        expect_eq "$current: calls" "$(root_installs "$pkg")" "$log"
    done <<'CASES'
deinstall ok config-files|libzip-dev
-|clang-format
install ok half-configured|cmake
purge ok not-installed|googletest
CASES
    # A fresh system: what the tests themselves need is installed too, llvm-14
    # (llvm-symbolizer, which the leak suppressions need to name glib's frames)
    # and locales (the sources localedef makes the tests' locales from).
    run_case "nothing installed, as root" 0 no "" ANY="-"
    expect_eq "$current: exit" 0 "$code"
    for pkg in llvm-14 locales; do
        expect_contains "$current: installs $pkg" " $pkg " "${log//$'\n'/ } "
    done
    run_case "two missing, as root" 0 yes "" libzip-dev="-" xauth="deinstall ok config-files"
    expect_eq "$current: exit" 0 "$code"
    expect_eq "$current: calls" "$(root_installs libzip-dev xauth)" "$log"

    # Not root: through sudo, or named on stderr with exit 1 when there is none.
    run_case "missing, through sudo" 1000 yes "" libzip-dev="deinstall ok config-files"
    expect_eq "$current: exit" 0 "$code"
    expect_eq "$current: calls" "$(through_sudo libzip-dev)" "$log"
    run_case "missing, no sudo" 1000 no "" libzip-dev="deinstall ok config-files" xauth="-"
    expect_eq "$current: exit" 1 "$code"
    expect_eq "$current: calls" "" "$log"
    expect_contains "$current: stderr" libzip-dev "$err"
    expect_contains "$current: stderr" xauth "$err"

    # Whatever fails on the way fails the script.
    for failing in update install; do
        for uid in 0 1000; do
            run_case "apt-get $failing fails, uid $uid" "$uid" yes "$failing" cmake="-"
            if [ "$code" -eq 0 ]; then fail "$current: exit 0"; fi
        done
    done
    run_case "sudo refuses" 1000 yes sudo cmake="-"
    if [ "$code" -eq 0 ]; then fail "$current: exit 0"; fi
    expect_eq "$current: calls" "sudo" "$log"
}

locale_env=() locale_label=""
table
# Turkish [a-z] leaves out "i": "install ok installed" must still be installed.
if make_locale tr_TR.UTF-8; then
    locale_env=(-u LC_ALL -u LC_COLLATE -u LC_CTYPE LANG=tr_TR.UTF-8 LOCPATH="$locpath")
    locale_label="LANG=tr_TR.UTF-8"
    table
elif [ -n "${PLANORA_REQUIRE_LOCALES:-}" ]; then
    fail "tr_TR.UTF-8 cannot be made here (localedef), and PLANORA_REQUIRE_LOCALES asks for it"
else
    echo "SKIP: tr_TR.UTF-8 cannot be made here (localedef); the table ran in this locale only"
fi
finish
