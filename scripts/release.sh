#!/usr/bin/env bash
# Builds a release from the committed tree into dist/: the Windows programs (x86_64 and
# i686), the update server and tools for Linux, one zip per platform and SHA256SUMS.
# Two runs on the same commit give the same bytes, in any folder and at any time
# (cmake/VorundaReproducible.cmake); only the Authenticode signatures differ.
#
#   bash scripts/release.sh [--allow-dirty] [--only PLATFORM,...]
#                           [--pkcs12 FILE | --key FILE --cert FILE] [--timestamp URL]
#
# PLATFORM is windows-x86_64, windows-i686 or linux-x86_64 (all three by default).
# Signing (the Windows programs, SHA-256, with osslsigncode): a PKCS#12 file, or a PEM key
# with its PEM certificate chain, by option or by environment variable:
#   VORUNDA_SIGN_PKCS12, VORUNDA_SIGN_KEY, VORUNDA_SIGN_CERT   the files
#   VORUNDA_SIGN_PASSWORD                                       their password (only here)
#   VORUNDA_TIMESTAMP_URL                                       an RFC 3161 time-stamp server
# Without a key the release is unsigned, and says so on the console and in RELEASE.txt.
#
# The tree must be clean: a release stands for a commit, and uncommitted changes could not
# be built again from it. --allow-dirty builds anyway (to try the script out) and marks
# RELEASE.txt accordingly. The builds live in build/release-PLATFORM, apart from the test
# builds, and are reused by the next run (remove them for a build from scratch).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

die() { echo "release: $*" >&2; exit 2; }

allow_dirty=0
platforms=(windows-x86_64 windows-i686 linux-x86_64)
pkcs12=${VORUNDA_SIGN_PKCS12:-}
key=${VORUNDA_SIGN_KEY:-}
cert=${VORUNDA_SIGN_CERT:-}
timestamp_url=${VORUNDA_TIMESTAMP_URL:-}
while [ $# -gt 0 ]; do
  case "$1" in
    --allow-dirty) allow_dirty=1 ;;
    --only) [ $# -ge 2 ] || die "--only needs a list of platforms"
            IFS=, read -r -a platforms <<<"$2"; shift ;;
    --pkcs12) [ $# -ge 2 ] || die "--pkcs12 needs a file"; pkcs12=$2; shift ;;
    --key) [ $# -ge 2 ] || die "--key needs a file"; key=$2; shift ;;
    --cert) [ $# -ge 2 ] || die "--cert needs a file"; cert=$2; shift ;;
    --timestamp) [ $# -ge 2 ] || die "--timestamp needs a URL"; timestamp_url=$2; shift ;;
    -h|--help) sed -n '2,/^set -euo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) die "unknown argument $1 (see --help)" ;;
  esac
  shift
done
for p in "${platforms[@]}"; do
  case "$p" in
    windows-x86_64|windows-i686|linux-x86_64) ;;
    *) die "unknown platform $p (windows-x86_64, windows-i686, linux-x86_64)" ;;
  esac
done

# The signing material: exactly one form, readable, and never inside the repository, where
# a stray `git add` would publish it.
signing=0
if [ -n "$pkcs12" ] || [ -n "$key" ] || [ -n "$cert" ]; then
  if [ -n "$pkcs12" ]; then
    [ -z "$key" ] && [ -z "$cert" ] || die "give either a PKCS#12 file or a PEM key and certificate, not both"
    files=("$pkcs12")
  else
    [ -n "$key" ] && [ -n "$cert" ] || die "a PEM key needs its certificate (--key and --cert)"
    files=("$key" "$cert")
  fi
  for f in "${files[@]}"; do
    [ -r "$f" ] || die "cannot read the signing file $f"
    case "$(realpath "$f")/" in
      "$root"/*) die "the signing file $f lies inside the repository; keep keys outside it" ;;
    esac
  done
  signing=1
fi

bash scripts/install-deps.sh || exit 1
command -v git >/dev/null || die "git is needed to name the commit"
git rev-parse --git-dir >/dev/null 2>&1 || die "$root is not a git checkout"

commit=$(git rev-parse HEAD)
dirty=$(git status --porcelain --untracked-files=normal)
if [ -n "$dirty" ]; then
  if [ "$allow_dirty" -eq 0 ]; then
    echo "release: the tree has uncommitted changes; commit them (or use --allow-dirty to try the script):" >&2
    echo "$dirty" | head -n 20 >&2
    exit 2
  fi
  echo "release: warning: building with uncommitted changes; this release cannot be rebuilt from $commit" >&2
fi

# Every date that reaches the output is the commit's (compilers honour SOURCE_DATE_EPOCH; the
# zip entries get it as their time), in UTC, and names sort the same in every locale.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct "$commit")}
export TZ=UTC
export LC_ALL=C
umask 022

jobs=$(nproc)
# Builds one platform's shipped programs in its release folder, build/release-PLATFORM.
build_platform() {
  local platform=$1 dir="$root/build/release-$1" args=() targets=()
  case "$platform" in
    windows-x86_64) args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake"); targets=(Vorunda vorunda-scan) ;;
    windows-i686)   args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake"); targets=(Vorunda vorunda-scan) ;;
    linux-x86_64)   targets=(vorunda-server vorunda-sig vorunda-traces) ;;
  esac
  cmake -S "$root" -B "$dir" "${args[@]}" -DCMAKE_BUILD_TYPE=Release -DVORUNDA_REPRODUCIBLE=ON \
        -DVORUNDA_TESTS=OFF -DVORUNDA_BENCHMARKS=OFF >/dev/null
  cmake --build "$dir" -j"$jobs" --target "${targets[@]}" -- --no-print-directory -s >&2
}

# The shipped files of a platform, as paths inside its build folder.
shipped_files() {
  case "$1" in
    windows-*)    echo app/Vorunda.exe app/vorunda-scan.exe ;;
    linux-x86_64) echo server/vorunda-server tools/sig/vorunda-sig tools/traces/vorunda-traces ;;
  esac
}

version=""
for platform in "${platforms[@]}"; do
  echo "release: building $platform"
  build_platform "$platform"
  header="$root/build/release-$platform/data/vorunda_version.h"
  v=$(sed -n 's/^#define VORUNDA_VERSION_TEXT "\(.*\)"$/\1/p' "$header")
  [ -n "$v" ] || die "no version in $header"
  version=$v
done

dist="$root/dist"
rm -rf "$dist"
mkdir -p "$dist"
website=$(sed -n 's/^WebsiteUrl=//p' data/strings_en_us.utf8.ini | head -n 1)

# Signs one Windows program in place. The password travels through a pipe, never on a
# command line (which other users can read in the process list) and never to the console.
sign_file() {
  local file=$1 options=()
  if [ -n "$pkcs12" ]; then options=(-pkcs12 "$pkcs12"); else options=(-certs "$cert" -key "$key"); fi
  options+=(-h sha256 -n Vorunda -i "$website")
  [ -n "$timestamp_url" ] && options+=(-ts "$timestamp_url")
  options+=(-in "$file" -out "$file.signed")
  local signed=0
  # osslsigncode refuses an empty password file, so a key without a password gets none.
  if [ -n "${VORUNDA_SIGN_PASSWORD:-}" ]; then
    osslsigncode sign "${options[@]}" -readpass <(printf '%s' "$VORUNDA_SIGN_PASSWORD") >/dev/null && signed=1
  else
    osslsigncode sign "${options[@]}" >/dev/null && signed=1
  fi
  if [ "$signed" -eq 0 ]; then
    rm -f "$file.signed"
    die "signing $file failed"
  fi
  mv "$file.signed" "$file"
}

for platform in "${platforms[@]}"; do
  folder="vorunda-$version-$platform"
  mkdir "$dist/$folder"
  for f in $(shipped_files "$platform"); do
    install -m 0755 "$root/build/release-$platform/$f" "$dist/$folder/"
  done
  if [ "$signing" -eq 1 ] && [[ $platform == windows-* ]]; then
    for exe in "$dist/$folder"/*.exe; do sign_file "$exe"; done
  fi
done

# RELEASE.txt: what the release is. Each platform's folder gets its own, so the Linux zip
# says nothing about signing and stays the same whether the Windows programs are signed.
release_text() {
  local platform=$1
  echo "Vorunda $version"
  echo "Commit: $commit"
  echo "Commit time (SOURCE_DATE_EPOCH): $SOURCE_DATE_EPOCH"
  [ -n "$dirty" ] && echo "Built with uncommitted changes: this release cannot be rebuilt from the commit."
  [[ $platform == linux-* ]] && return 0
  if [ "$signing" -eq 1 ]; then
    echo "Signed: the Windows programs carry an Authenticode signature (SHA-256)."
  else
    echo "Signed: no. The Windows programs carry no signature, and Windows will say the"
    echo "publisher is unknown; check your download against SHA256SUMS instead."
  fi
}
release_text all >"$dist/RELEASE.txt"

# Zips whose bytes depend only on the files: every entry dated the commit's time, entries
# in sorted order, no directory entries and no extra fields (owner, access times).
for platform in "${platforms[@]}"; do
  folder="vorunda-$version-$platform"
  release_text "$platform" >"$dist/$folder/RELEASE.txt"
  find "$dist/$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
  (cd "$dist" && find "$folder" -type f | sort | zip -q -X -D "$folder.zip" -@)
done

(cd "$dist" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort | xargs sha256sum >SHA256SUMS)

if [ "$signing" -eq 1 ]; then
  echo "release: signed the Windows programs (SHA-256${timestamp_url:+, time-stamped by $timestamp_url})"
else
  echo "release: unsigned: no code-signing key given (see README, Releases); RELEASE.txt says so"
fi
echo "release: Vorunda $version from $commit in $dist"
