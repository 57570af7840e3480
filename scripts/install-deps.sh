#!/usr/bin/env bash
# Installs from Debian's packages whatever the build and the tests need and this machine
# lacks: every package that a build, a test or a script of this repository calls.
# Quiet and quick when everything is present; says clearly what failed otherwise.
set -u

packages=(
  cmake make g++ clang libclang-rt-14-dev
  googletest libgtest-dev libbenchmark-dev zlib1g-dev libssl-dev
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  binutils-mingw-w64-x86-64 binutils-mingw-w64-i686 libz-mingw-w64-dev
  wine64 xvfb xdotool imagemagick fonts-wine
  libboost-dev libsqlite3-dev sqlite3 pkg-config chromium
  postgresql-15 libpq-dev
  python3 python3-prometheus-client bc time
  git osslsigncode zip unzip openssl
  clamav
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null)
  [ "${status:0:2}" = "ii" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# apt's output goes to a private file (mktemp: mode 0600, a fresh name), kept only when
# the installation fails.
log=$(mktemp "${TMPDIR:-/tmp}/vorunda-apt.XXXXXX") || { echo "install-deps: no temporary file" >&2; exit 1; }
if ! $sudo apt-get update -qq >"$log" 2>&1 ||
   ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >>"$log" 2>&1; then
  echo "install-deps: could not install ${missing[*]} from Debian's packages; see $log" >&2
  tail -n 5 "$log" >&2
  exit 1
fi
rm -f "$log"
