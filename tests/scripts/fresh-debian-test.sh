#!/usr/bin/env bash
# scripts/fresh-debian.sh against stand-ins for id, git, debootstrap, chroot,
# mount, umount and mountpoint, its apt settings read from a folder of the
# test (FRESH_DEBIAN_ETC) and its mount table a file the stand-in mount and
# umount keep (FRESH_DEBIAN_MOUNTS): the mirror it finds, the folder it will
# use and what it removes there, a failed run counted as failed, and nothing
# left mounted however it ends. Usage: fresh-debian-test.sh SCRIPTS-FOLDER WORK-PARENT
source "$(dirname "$0")/standins.sh"

# The script refuses folders with blanks: the systems go in a folder of their
# own, without one (nothing there is run), under /tmp where TMPDIR has one.
systems_parent="${TMPDIR:-/tmp}"
if [[ "$systems_parent" =~ [[:space:]] ]]; then systems_parent=/tmp; fi
systems="$(mktemp -d "$systems_parent/planora-fresh.XXXXXX")"
trap 'rm -rf "$work" "$systems"' EXIT
etc="$work/etc"
table="$work/mounts"
log_file="$work/calls.log"

# sources TEXT [NAME.sources TEXT]: apt's one-line list, and a deb822 file.
sources() {
    rm -rf "$etc"
    mkdir -p "$etc/apt/sources.list.d" "$etc/apt/apt.conf.d"
    echo "nameserver 192.0.2.1" >"$etc/resolv.conf"
    printf '%b\n' "$1" >"$etc/apt/sources.list"
    if [ "$#" -gt 1 ]; then printf '%s\n' "$3" >"$etc/apt/sources.list.d/$2"; fi
}

# run_fresh ARG...: fresh-debian.sh with fresh stand-ins. STANDIN_FAIL names
# the step that fails: debootstrap (after mounting /proc inside, as it may),
# or SYSTEM:STEP as chroot records it ("base:packages", "root-run:test", ...).
# Leaves $code, $out, $log (the steps, folders relative to $systems) and
# $mounted (what is still mounted under $systems).
run_fresh() {
    new_path awk tac readlink chmod install head
    : >"$log_file"
    : >"$table"
    standin id '[ "${1:-}" = -u ] && echo 0'
    standin git '
while [ "$1" = -c ] || [ "$1" = -C ]; do shift 2; done
case "$1" in
  rev-parse) echo 0123456789abcdef0123456789abcdef01234567 ;;
  status) ;;
  bundle) echo bundle >"$3" ;;
  *) echo "git stand-in: $*" >&2; exit 2 ;;
esac'
    standin debootstrap '
echo "debootstrap ${*//"$SYSTEMS/"/}" >>"$LOG"
while [ "$1" != bookworm ]; do shift; done
target="$2"
mkdir -p "$target"/{usr/sbin,etc/apt/apt.conf.d,etc/sudoers.d,tmp,root,proc,sys,dev/pts}
if [ "${STANDIN_FAIL:-}" = debootstrap ]; then mount -t proc proc "$target/proc"; exit 1; fi'
    standin chroot '
root="${1##*/}"
shift 2  # the system and /usr/bin/env
while [ "$1" = -i ] || [[ "$1" == *=* ]]; do shift; done
case "$1" in sh) step=packages ;; useradd) step=useradd ;; bash | su) step=test ;; *) step="$1" ;; esac
echo "chroot $root $step" >>"$LOG"
[ "$root:$step" != "${STANDIN_FAIL:-}" ] || exit 1'
    # The mount table: one "SOURCE TARGET" line a mount.
    standin mount '
case "$1" in
  --bind) echo "$2 $3 none rw 0 0" >>"$TABLE" ;;
  --make-rslave) grep -q " $2 " "$TABLE" || { echo "mount: $2: not mounted" >&2; exit 32; } ;;
  -t) echo "$3 $4 $2 rw 0 0" >>"$TABLE" ;;
  *) echo "mount stand-in: $*" >&2; exit 2 ;;
esac'
    standin umount '
[ "$1" != -l ] || shift
grep -q " $1 " "$TABLE" || { echo "umount: $1: not mounted" >&2; exit 32; }
grep -v " $1 " "$TABLE" >"$TABLE.new"
mv "$TABLE.new" "$TABLE"'
    ln -s "$(PATH=/usr/bin:/bin command -v mv)" "$tools/mv"
    standin mountpoint 'exit 1'
    set +e
    out="$(cd "$work" && env SYSTEMS="$systems" LOG="$log_file" TABLE="$table" FRESH_DEBIAN_ETC="$etc" \
        FRESH_DEBIAN_MOUNTS="$table" PATH="$run_path" "$bash_program" "$scripts/fresh-debian.sh" "$@" 2>&1)"
    code=$?
    set -e
    log="$(<"$log_file")"
    mounted="$(grep -F " $systems/" "$table" || true)"
}

steps_passed="debootstrap --variant=minbase bookworm d/base http://deb.example/debian
chroot base packages
chroot root-run test
chroot user-run useradd
chroot user-run test"

# Both runs pass, in a new folder given as --dir=FOLDER; the mirror is the
# first bookworm source, whatever options its line holds.
sources "deb [arch=amd64] http://deb.example/debian bookworm main"
run_fresh --dir="$systems/d"
expect_eq "both pass: exit" 0 "$code"
expect_eq "both pass: steps" "$steps_passed" "$log"
expect_eq "both pass: left mounted" "" "$mounted"
expect_contains "both pass: said" "both runs passed" "$out"

# A failed run is counted as failed, the other still runs, and nothing stays mounted.
for failing in root-run:test user-run:test; do
    STANDIN_FAIL="$failing" run_fresh --dir "$systems/d"
    expect_eq "$failing fails: exit" 1 "$code"
    expect_eq "$failing fails: steps" "$steps_passed" "$log"
    expect_eq "$failing fails: left mounted" "" "$mounted"
done
expect_contains "the user run fails: named" "failed: user ana" "$out"
STANDIN_FAIL=root-run:test run_fresh --dir "$systems/d"
expect_contains "the root run fails: named" "failed: root" "$out"

# Ending early unmounts what was mounted inside, also what debootstrap left.
for failing in base:packages debootstrap; do
    STANDIN_FAIL="$failing" run_fresh --dir "$systems/d"
    expect_eq "$failing fails: exit" 1 "$code"
    expect_eq "$failing fails: left mounted" "" "$mounted"
done

# What an earlier run left in its own folder is removed; anything else there is kept.
mkdir -p "$systems/d/base/old" "$systems/d/logs/old"
echo "mine" >"$systems/d/notes"
run_fresh --dir "$systems/d"
expect_eq "an earlier run's folder: exit" 0 "$code"
[ ! -e "$systems/d/base/old" ] && [ ! -e "$systems/d/logs/old" ] || fail "an earlier run's folder: its systems and logs are not removed"
expect_eq "an earlier run's folder: other files kept" mine "$(<"$systems/d/notes")"

# A folder the script did not make is refused before anything is removed or made;
# an empty one is taken.
mkdir -p "$systems/other/base"
echo "keep" >"$systems/other/base/keep"
run_fresh --dir "$systems/other"
expect_eq "a folder it did not make: exit" 2 "$code"
expect_eq "a folder it did not make: steps" "" "$log"
expect_eq "a folder it did not make: kept" keep "$(<"$systems/other/base/keep")"
[ "$(find "$systems/other" | wc -l)" -eq 3 ] || fail "a folder it did not make: something added: $(find "$systems/other")"
mkdir -p "$systems/empty"
STANDIN_FAIL=debootstrap run_fresh --dir "$systems/empty"
expect_contains "an empty folder: taken" "debootstrap --variant=minbase bookworm empty/base" "$log"

# The mirror: the first bookworm "deb" source of the one-line lists, then of the deb822 ones.
while IFS='|' read -r what list deb822 mirror; do
    sources "$list" mirror.sources "$(printf '%b' "$deb822")"
    STANDIN_FAIL=debootstrap run_fresh --dir "$systems/d"
    expect_eq "mirror, $what: debootstrap" "debootstrap --variant=minbase bookworm d/base $mirror" "$log"
done <<'ROWS'
options in brackets|deb [ arch=amd64 signed-by=/usr/share/keyrings/k.gpg ] http://a.example/d bookworm main||http://a.example/d
another suite first|deb http://b.example/d bullseye main\ndeb http://c.example/d bookworm main||http://c.example/d
deb822 only|# nothing|Types: deb\nURIs: http://e.example/d\nSuites: bookworm bookworm-updates\nComponents: main|http://e.example/d
ROWS
sources "deb http://b.example/d bullseye main"
run_fresh --dir "$systems/d"
expect_eq "no bookworm source: exit" 1 "$code"
expect_eq "no bookworm source: steps" "" "$log"

finish
