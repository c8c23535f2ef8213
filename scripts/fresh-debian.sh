#!/usr/bin/env bash
# Tries the README's test command as a new user would on a fresh Debian 12: a minimal bookworm
# system made with debootstrap from the mirror apt uses here, only git (and sudo) installed, the
# checkout's current commit cloned, then `bash scripts/test.sh` as root in /root and, in a second
# fresh copy of that system, as a new user with passwordless sudo in the user's home.
# Needs root; takes long (each run installs the packages and does every build and test).
# Exits non-zero when either run fails. Not part of CI.
# Its tests run it against stand-ins: FRESH_DEBIAN_ETC names the folder read for apt's sources and
# settings and resolv.conf (default /etc), FRESH_DEBIAN_MOUNTS the mount table (default /proc/self/mounts).
set -euo pipefail
# The whole script is read before it starts (it ends with the call of main): a checkout
# changed during the long run (a pull, another branch) does not change what runs.
main() {
export PATH="$PATH:/usr/sbin:/sbin"
# Keys and paths compare byte for byte: under a Turkish locale awk's tolower
# would make "URIs" "urıs" and find no mirror. The systems get their own
# environment (in_system), so this reaches nothing inside them.
export LC_ALL=C
here="$(cd "$(dirname "$0")/.." && pwd)"
etc="${FRESH_DEBIAN_ETC:-/etc}"
mounts="${FRESH_DEBIAN_MOUNTS:-/proc/self/mounts}"

usage() {
  cat <<'EOF'
usage: scripts/fresh-debian.sh [--dir FOLDER] [--variant minbase|default]
  --dir      where the systems and logs are kept (default /var/tmp/planora-fresh): a new or
             empty folder, or one an earlier run made, whose systems and logs are removed
  --variant  debootstrap's variant (default minbase)
EOF
}

dir=/var/tmp/planora-fresh
variant=minbase
while [ $# -gt 0 ]; do
  case "$1" in
    --dir) [ $# -ge 2 ] || { usage >&2; exit 2; }; dir="$2"; shift 2 ;;
    --dir=*) dir="${1#--dir=}"; shift ;;
    --variant) [ $# -ge 2 ] || { usage >&2; exit 2; }; variant="$2"; shift 2 ;;
    --variant=*) variant="${1#--variant=}"; shift ;;
    -h | --help) usage; exit 0 ;;
    *) echo "unknown option: $1" >&2; usage >&2; exit 2 ;;
  esac
done
case "$variant" in
  minbase) variant_option=(--variant=minbase) ;;
  default) variant_option=() ;;
  *) echo "unknown variant: $variant (minbase or default)" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-debian.sh needs root (debootstrap, chroot and mount)" >&2
  exit 1
fi
# The mount table writes blanks as escapes; a folder without them is found there as written.
if [[ "$dir" =~ [[:space:]] ]]; then
  echo "the folder may not hold blanks: $dir" >&2
  exit 2
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd -P)"
if [ "$dir" = / ]; then
  echo "the folder may not be /" >&2
  exit 2
fi
# Each run removes what the last one left here, so the folder must be one this script made
# (its marker says so) or an empty one, which it marks; anything else is refused untouched.
marker="$dir/.planora-fresh-debian"
if [ ! -f "$marker" ] || [ -L "$marker" ]; then
  shopt -s nullglob dotglob
  entries=("$dir"/*)
  shopt -u nullglob dotglob
  if [ "${#entries[@]}" -gt 0 ]; then
    echo "$dir was not made by fresh-debian.sh and is not empty; nothing in it is removed: choose a new or empty folder" >&2
    exit 2
  fi
  echo "made by scripts/fresh-debian.sh; its runs remove base, root-run, user-run, logs and planora.bundle here" >"$marker"
fi
logs="$dir/logs"
base="$dir/base"
user=ana

# The checkout may belong to another user than root.
git() { command git -c safe.directory="$here" "$@"; }
commit="$(git -C "$here" rev-parse HEAD)"
if [ -n "$(git -C "$here" status --porcelain --untracked-files=no)" ]; then
  echo "note: changes not committed in $here are not tried" >&2
fi

# The first bookworm "deb" source apt reads here, from one-line or deb822 lists.
mirror() {
  local f
  {
    for f in "$etc/apt/sources.list" "$etc"/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      awk '$1 == "deb" {
             i = 2
             if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
             if ($(i + 1) == "bookworm") print $i
           }' "$f"
    done
    for f in "$etc"/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      awk 'BEGIN { RS = "" }
           {
             types = uris = suites = ""; enabled = "yes"
             n = split($0, lines, "\n")
             for (k = 1; k <= n; k++) {
               if (lines[k] ~ /^#/ || !match(lines[k], /^[A-Za-z-]+:/)) continue
               key = tolower(substr(lines[k], 1, RLENGTH - 1)); value = substr(lines[k], RLENGTH + 1)
               if (key == "types") types = value
               else if (key == "uris") uris = value
               else if (key == "suites") suites = value
               else if (key == "enabled") enabled = value
             }
             if ((" " types " ") ~ /[ \t]deb[ \t]/ && (" " suites " ") ~ /[ \t]bookworm[ \t]/ && enabled !~ /no/) {
               split(uris, u, " "); print u[1]
             }
           }' "$f"
    done
  } | grep -E '^https?://' | head -n 1 || true
}

# The systems this script makes; whatever is mounted or running inside them when the script
# ends, however it ends, is stopped and unmounted.
systems=("$base" "$dir/root-run" "$dir/user-run")
bind() {
  mount --bind "$1" "$2"
  # Nothing mounted inside the copy may spread back to the host's own folder.
  mount --make-rslave "$2"
}
# Processes left running inside a system (a daemon a package started, a build an
# interrupt left) keep its mounts busy.
# One find reads every process's root (a readlink each would take a second a pass); it
# matches the link as a pattern, so the folder's own pattern characters are escaped.
stop_processes() {
  local signal tries pattern pids
  # shellcheck disable=SC2001 # ${//} would need bash 5.2's patsub_replacement for the &
  pattern="$(sed 's/[][*?\\]/\\&/g' <<<"$1")"
  for signal in TERM KILL; do
    for ((tries = 0; tries < 10; tries++)); do
      mapfile -t pids < <(find /proc/[0-9]*/root -maxdepth 0 -lname "$pattern" 2>/dev/null |
        sed -e 's|^/proc/||' -e 's|/root$||')
      [ "${#pids[@]}" -gt 0 ] || return 0
      if [ "$tries" -eq 0 ]; then kill "-$signal" "${pids[@]}" 2>/dev/null || true; fi
      sleep 1
    done
  done
}
# Everything mounted inside the systems, the last mounted first.
unmount_all() {
  local system m
  for system in "${systems[@]}"; do
    awk -v d="$system/" 'index($2, d) == 1 { print $2 }' "$mounts" | tac | while read -r m; do
      umount "$m" 2>/dev/null || umount -l "$m" || echo "could not unmount $m" >&2
    done
  done
}
job=""
# shellcheck disable=SC2317 # called by the EXIT trap
cleanup() {
  local system
  if [ -n "$job" ] && kill -0 "$job" 2>/dev/null; then
    kill "$job" 2>/dev/null || true
    wait "$job" 2>/dev/null || true
  fi
  for system in "${systems[@]}"; do stop_processes "$system"; done
  unmount_all
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Runs a command with its output in a log. It runs in the background so that an interrupt
# is answered at once, not when the command ends.
logged() {
  local log="$1"
  shift
  "$@" >"$log" 2>&1 &
  job=$!
  local status=0
  wait "$job" || status=$?
  job=""
  return "$status"
}

# Removes a system an earlier run left, never while anything is mounted inside it.
remove() {
  if awk -v d="$1/" 'index($2 "/", d) == 1 { found = 1 } END { exit !found }' "$mounts"; then
    echo "something is still mounted under $1; unmount it first" >&2
    exit 1
  fi
  rm -rf --one-file-system "$1"
}

mount_system() {
  local d
  for d in /proc /sys /dev /dev/pts; do bind "$d" "$1$d"; done
  if mountpoint -q /dev/shm; then bind /dev/shm "$1/dev/shm"; fi
}

# A clean environment, as a login on the new system has.
in_system() {
  local root="$1"
  shift
  chroot "$root" /usr/bin/env -i HOME=/root USER=root LOGNAME=root SHELL=/bin/bash TERM="${TERM:-dumb}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

mirror_url="$(mirror)"
if [ -z "$mirror_url" ]; then
  echo "apt here has no bookworm source (deb) in $etc/apt/sources.list or $etc/apt/sources.list.d/" >&2
  exit 1
fi
if ! command -v debootstrap >/dev/null 2>&1; then
  echo "== installing debootstrap"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q debootstrap
fi

remove "$base"
remove "$dir/root-run"
remove "$dir/user-run"
rm -rf "$logs" "$dir/planora.bundle"
mkdir -p "$logs"
echo "commit $commit, mirror $mirror_url, variant $variant"
echo "logs in $logs"

echo "== debootstrap bookworm into $base (log: $logs/debootstrap.log)"
logged "$logs/debootstrap.log" debootstrap "${variant_option[@]}" bookworm "$base" "$mirror_url" || {
  tail -n 20 "$logs/debootstrap.log"
  exit 1
}
# The network as the host reaches it: name servers, and apt's proxy or date settings if any.
cp -L "$etc/resolv.conf" "$base/etc/resolv.conf"
for f in "$etc/apt/apt.conf" "$etc"/apt/apt.conf.d/*; do
  if [ -f "$f" ] && grep -qiE 'Acquire::.*(proxy|Check-Valid-Until|Check-Date)' "$f"; then
    cp "$f" "$base/etc/apt/apt.conf.d/"
  fi
done
# Package scripts start no daemons inside: nothing of them may outlive the run.
printf '#!/bin/sh\nexit 101\n' >"$base/usr/sbin/policy-rc.d"
chmod 0755 "$base/usr/sbin/policy-rc.d"

echo "== git and sudo (log: $logs/packages.log)"
mount_system "$base"
if ! logged "$logs/packages.log" in_system "$base" sh -c \
  'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q git sudo'; then
  tail -n 20 "$logs/packages.log"
  exit 1
fi
stop_processes "$base"
unmount_all
git -C "$here" bundle create "$dir/planora.bundle" HEAD 2>"$logs/bundle.log"

# Runs the README's test command in a fresh copy of the base system: as root in /root, or as a
# new user with passwordless sudo in that user's home. Sets status to the command's exit status.
run() {
  local who="$1" root="$dir/$1-run" log="$logs/$1.log"
  echo "== as $who in a copy at $root (log: $log)"
  cp -a "$base" "$root"
  install -m 0644 "$dir/planora.bundle" "$root/tmp/planora.bundle"
  local clone_and_test="git clone -q /tmp/planora.bundle planora && cd planora &&
    git checkout -q --detach $commit && bash scripts/test.sh"
  if [ "$who" != root ]; then
    in_system "$root" useradd -m -s /bin/bash "$user"
    echo "$user ALL=(ALL:ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
    chmod 0440 "$root/etc/sudoers.d/$user"
  fi
  mount_system "$root"
  status=0
  if [ "$who" = root ]; then
    logged "$log" in_system "$root" bash -c "cd /root && $clone_and_test" || status=$?
  else
    logged "$log" in_system "$root" su - "$user" -c "$clone_and_test" || status=$?
  fi
  stop_processes "$root"
  unmount_all
  if [ "$status" -eq 0 ]; then
    echo "   as $who: passed"
  else
    tail -n 40 "$log"
    echo "   as $who: FAILED (exit status $status); the whole output is in $log"
  fi
}

failed=()
run root
if [ "$status" -ne 0 ]; then failed+=(root); fi
run user
if [ "$status" -ne 0 ]; then failed+=("user $user"); fi
if [ "${#failed[@]}" -gt 0 ]; then
  echo "failed: ${failed[*]} (logs in $logs)"
  exit 1
fi
echo "both runs passed (logs in $logs)"
}
main "$@"; exit
