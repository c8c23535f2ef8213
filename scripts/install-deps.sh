#!/usr/bin/env bash
# Installs every Debian 12 package Planora needs to build, run and test.
# Asks dpkg first and installs only what is missing, as root or through sudo;
# when something is missing and neither is at hand, names it and exits 1.
set -euo pipefail

packages=(
  build-essential g++ cmake ninja-build pkg-config git
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  libzip-dev libexpat1-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcpp-httplib-dev libssl-dev openssl
  libgsf-1-dev libpcsclite-dev pcscd vsmartcard-vpcd
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm-14 clang-format
  binutils-mingw-w64-x86-64 libxlsxwriter-dev
  xauth fonts-dejavu-core locales
)

# Present is what dpkg has "installed", held or not; a removed package whose
# configuration is left ("deinstall ok config-files") or a broken one is not.
# A package of several architectures gives one status a line. The pattern is
# read in the C locale: in others a range such as [a-z] may leave out letters
# (Turkish has no "i" in it).
missing=()
for p in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null || true)"
  if ! LC_ALL=C grep -qE '^[a-z]+ ok installed$' <<<"$status"; then missing+=("$p"); fi
done
if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo env DEBIAN_FRONTEND=noninteractive)
else
  echo "missing Debian packages: ${missing[*]}" >&2
  echo "install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
