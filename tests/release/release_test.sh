#!/usr/bin/env bash
# The release script end to end, on two fresh clones of the current commit in two
# differently named folders, built minutes apart:
#   - the two unsigned releases (native tools, x86_64 Windows programs, zips, SHA256SUMS)
#     are byte for byte the same;
#   - a release signed with a throwaway CA's code-signing certificate (PKCS#12, and an
#     encrypted PEM key with its certificate) verifies against that CA, names the product
#     and its website, equals the unsigned release once the signature is removed, and
#     still runs under Wine; a copy with one byte changed fails verification;
#   - the signing password never reaches the output;
#   - a dirty tree and unusable signing material are refused before anything is built.
# Uncommitted changes of the checkout this runs in are not part of what it tests: it
# releases the commit, as an operator would.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
platforms=linux-x86_64,windows-x86_64
started=$(date +%s)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/vorunda-release.XXXXXX") || exit 1
export WINEPREFIX="$tmp/wine"
export WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
listener_pid=""
cleanup() {
  [ -n "$listener_pid" ] && kill "$listener_pid" 2>/dev/null
  [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

failures=0
fail() { echo "release test: FAIL: $*" >&2; failures=$((failures + 1)); }
note() { echo "release test: $*"; }

# Compares two files; on a difference says how many bytes differ and where the first ones are.
same_bytes() {
  local a=$1 b=$2 what=$3
  if ! cmp -s "$a" "$b"; then
    fail "$what differs: $(cmp -l "$a" "$b" 2>/dev/null | wc -l) bytes, sizes $(stat -c %s "$a") and $(stat -c %s "$b"), first at offsets $(cmp -l "$a" "$b" 2>/dev/null | head -n 4 | awk '{ printf "%s ", $1 - 1 }')"
    return 1
  fi
}

commit=$(git -C "$root" rev-parse HEAD) || exit 1
[ -z "$(git -C "$root" status --porcelain)" ] || note "the checkout has uncommitted changes; testing the commit $commit"

first="$tmp/first/vorunda"
second="$tmp/a second folder, built later/src"
for clone in "$first" "$second"; do
  mkdir -p "$(dirname "$clone")"
  git clone -q --no-hardlinks "$root" "$clone" && git -C "$clone" checkout -q --detach "$commit" || {
    echo "release test: cannot clone $root" >&2
    exit 1
  }
done

# A throwaway CA and a code-signing certificate it issued; the key also as an encrypted PEM.
pki="$tmp/pki"
mkdir "$pki"
export VORUNDA_SIGN_PASSWORD
VORUNDA_SIGN_PASSWORD=$(openssl rand -hex 16)
printf 'basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >"$pki/signer.ext"
if ! { openssl req -x509 -newkey rsa:2048 -nodes -keyout "$pki/ca.key" -out "$pki/ca.pem" -days 3 \
         -subj "/CN=Vorunda Release Test CA" -addext "basicConstraints=critical,CA:TRUE" \
         -addext "keyUsage=critical,keyCertSign,cRLSign" &&
       openssl req -newkey rsa:2048 -nodes -keyout "$pki/signer.key" -out "$pki/signer.csr" \
         -subj "/CN=Vorunda Release Test Signer" &&
       openssl x509 -req -in "$pki/signer.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
         -days 2 -extfile "$pki/signer.ext" -out "$pki/signer.pem" &&
       openssl pkcs12 -export -inkey "$pki/signer.key" -in "$pki/signer.pem" -out "$pki/signer.p12" \
         -passout env:VORUNDA_SIGN_PASSWORD &&
       openssl pkey -in "$pki/signer.key" -aes256 -passout env:VORUNDA_SIGN_PASSWORD -out "$pki/signer-encrypted.key"
     } >"$pki/openssl.log" 2>&1; then
  cat "$pki/openssl.log" >&2
  echo "release test: cannot make the test certificates" >&2
  exit 1
fi

# Runs the release script in a clone; its output goes to LOG. Returns the script's status.
release_in() {
  local clone=$1 log=$2
  shift 2
  (cd "$clone" && bash scripts/release.sh --only "$platforms" "$@") >"$log" 2>&1
}

echo "== release test: first release build in $first"
if ! release_in "$first" "$tmp/first.log"; then
  tail -n 30 "$tmp/first.log" >&2
  echo "release test: the first release build failed" >&2
  exit 1
fi
dist1="$first/dist"
grep -q '^release: unsigned' "$tmp/first.log" || fail "an unsigned release does not say so"
grep -q '^Signed: no' "$dist1/RELEASE.txt" || fail "RELEASE.txt of an unsigned release does not say so"
(cd "$dist1" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the first release"
version=$(sed -n 's/^Vorunda //p' "$dist1/RELEASE.txt")
win="vorunda-$version-windows-x86_64"
linux="vorunda-$version-linux-x86_64"
for f in "$win/Vorunda.exe" "$win/vorunda-scan.exe" "$linux/vorunda-server" "$linux/vorunda-sig" \
         "$linux/vorunda-traces" "$win.zip" "$linux.zip"; do
  [ -s "$dist1/$f" ] || fail "the release lacks $f"
done
# The zip lists its files in sorted order, each dated the commit's time.
unzip -Z1 "$dist1/$win.zip" >"$tmp/entries" || fail "cannot list $win.zip"
LC_ALL=C sort -c "$tmp/entries" || fail "the entries of $win.zip are not sorted"
grep -qx "$win/Vorunda.exe" "$tmp/entries" || fail "$win.zip lacks Vorunda.exe"

# Refusals, before anything is built or dist/ is touched: each case is the argument list
# (with a signing file inside or outside the clone) and a piece of the expected message.
cp "$pki/signer.p12" "$first/signer.p12"
git -C "$first" status --porcelain | grep -q signer.p12 || fail "a copied key does not make the tree dirty"
sums_before=$(sha256sum "$dist1/SHA256SUMS")
while IFS='|' read -r args message; do
  eval "set -- $args"
  if release_in "$first" "$tmp/refused.log" "$@"; then
    fail "release.sh $args was not refused"
  elif ! grep -q "$message" "$tmp/refused.log"; then
    fail "release.sh $args was refused without saying '$message': $(head -n 1 "$tmp/refused.log")"
  fi
done <<EOF
|uncommitted changes
--allow-dirty --pkcs12 "$first/signer.p12"|inside the repository
--pkcs12 "$pki/signer.p12" --key "$pki/signer.key"|not both
--key "$pki/signer.key"|needs its certificate
--pkcs12 "$pki/missing.p12"|cannot read
--only windows-arm64|unknown platform
EOF
rm -f "$first/signer.p12"
[ "$(sha256sum "$dist1/SHA256SUMS")" = "$sums_before" ] || fail "a refused run changed dist/"

echo "== release test: second release build in $second"
if ! release_in "$second" "$tmp/second.log"; then
  tail -n 30 "$tmp/second.log" >&2
  echo "release test: the second release build failed" >&2
  exit 1
fi
dist2="$second/dist"
(cd "$dist1" && find . -type f | LC_ALL=C sort) >"$tmp/files1"
(cd "$dist2" && find . -type f | LC_ALL=C sort) >"$tmp/files2"
diff -u "$tmp/files1" "$tmp/files2" >&2 || fail "the two releases hold different files"
while read -r f; do
  [ -f "$dist2/$f" ] && same_bytes "$dist1/$f" "$dist2/$f" "$f (two release builds)"
done <"$tmp/files1"

# Signed releases of the second clone (the build is reused; only packaging and signing run),
# with each form of signing material.
signed_checks() {
  local form=$1 log=$2 dist=$dist2
  if grep -qF "$VORUNDA_SIGN_PASSWORD" "$log"; then fail "$form: the password reached the output"; fi
  grep -q '^Signed: the Windows programs' "$dist/RELEASE.txt" || fail "$form: RELEASE.txt does not say signed"
  (cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "$form: SHA256SUMS does not match the signed release"
  same_bytes "$dist1/$linux.zip" "$dist/$linux.zip" "$form: $linux.zip (signing touches only Windows programs)"
  local exe
  for exe in Vorunda.exe vorunda-scan.exe; do
    local signed="$dist/$win/$exe"
    if ! osslsigncode verify -CAfile "$pki/ca.pem" -in "$signed" >"$tmp/verify.log" 2>&1; then
      cat "$tmp/verify.log" >&2
      fail "$form: osslsigncode does not accept the signed $exe"
    fi
    grep -q 'Message digest algorithm *: SHA256' "$tmp/verify.log" || fail "$form: $exe is not signed with SHA-256"
    grep -q 'Text description *: Vorunda$' "$tmp/verify.log" || fail "$form: $exe's signature does not name Vorunda"
    grep -q 'URL description *: http://www.vorunda.example/$' "$tmp/verify.log" || fail "$form: $exe's signature lacks the website"
    # Signing appends the signature and fills in only the two fields the signature's digest
    # leaves out: the PE checksum and the certificate table's entry. Every other byte must
    # be the unsigned release's. (osslsigncode's remove-signature is no help here: some
    # versions leave the padding they added.)
    /usr/bin/python3 - "$dist1/$win/$exe" "$signed" <<'PY' || fail "$form: $exe differs from the unsigned release beyond its signature"
import struct, sys
unsigned, signed = (bytearray(open(name, "rb").read()) for name in sys.argv[1:3])
def blank_signing_fields(data):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    optional = pe + 24
    directories = optional + (96 if struct.unpack_from("<H", data, optional)[0] == 0x10B else 112)
    data[optional + 64:optional + 68] = bytes(4)             # CheckSum
    data[directories + 32:directories + 40] = bytes(8)       # certificate table entry
if len(signed) <= len(unsigned):
    sys.exit("the signed file is not longer than the unsigned one")
head = signed[:len(unsigned)]
blank_signing_fields(head)
blank_signing_fields(unsigned)
if head != unsigned:
    sys.exit("the signed file's bytes differ from the unsigned release's")
PY
    # One byte of the code changed (a bit flipped at 4 KiB, inside the first section).
    cp "$signed" "$tmp/tampered.exe"
    local byte
    byte=$(od -An -tu1 -j 4096 -N 1 "$tmp/tampered.exe" | tr -d ' ')
    printf "$(printf '\\%03o' $(((byte ^ 1) & 255)))" | dd of="$tmp/tampered.exe" bs=1 seek=4096 conv=notrunc status=none
    cmp -s "$signed" "$tmp/tampered.exe" && fail "$form: the tampered copy of $exe is unchanged"
    if osslsigncode verify -CAfile "$pki/ca.pem" -in "$tmp/tampered.exe" >/dev/null 2>&1; then
      fail "$form: osslsigncode accepts $exe with one byte changed"
    fi
  done
}

echo "== release test: signed releases"
# Each form: its name, the PKCS#12 file given by environment (or none), the arguments.
while IFS='|' read -r form pkcs12_by_environment args; do
  eval "set -- $args"
  if ! VORUNDA_SIGN_PKCS12=$pkcs12_by_environment release_in "$second" "$tmp/signed.log" "$@"; then
    tail -n 20 "$tmp/signed.log" >&2
    fail "$form: the signed release failed"
    continue
  fi
  grep -q '^release: signed' "$tmp/signed.log" || fail "$form: the signed release does not say so"
  signed_checks "$form" "$tmp/signed.log"
done <<EOF
PKCS#12 by environment|$pki/signer.p12|
encrypted PEM key by option||--key "$pki/signer-encrypted.key" --cert "$pki/signer.pem"
EOF

echo "== release test: the signed programs under Wine"
unset DISPLAY
if ! out=$(timeout 300 "$wine" "$dist2/$win/vorunda-scan.exe" --help 2>/dev/null); then
  fail "the signed vorunda-scan.exe --help did not exit 0"
elif ! grep -q '^Usage: vorunda-scan' <<<"$out"; then
  fail "the signed vorunda-scan.exe --help printed no usage: $(head -c 200 <<<"$out")"
fi
# The window program needs no display for its first step, the version query to the update
# server: a listener on loopback that receives that request shows the program started.
port_file="$tmp/listener.port"
request_file="$tmp/listener.request"
python3 - "$port_file" "$request_file" <<'PY' &
import socket, sys
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
listener.settimeout(240)
open(sys.argv[1], "w").write(str(listener.getsockname()[1]))
try:
    connection, _ = listener.accept()
    connection.settimeout(30)
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = connection.recv(4096)
        if not chunk:
            break
        data += chunk
    open(sys.argv[2], "wb").write(data)
except socket.timeout:
    pass
PY
listener_pid=$!
for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
"$wine" "$dist2/$win/Vorunda.exe" "-u=127.0.0.1:$(cat "$port_file")" >/dev/null 2>&1 &
program_pid=$!
wait "$listener_pid"
listener_pid=""
"$wineserver" -k 2>/dev/null
wait "$program_pid" 2>/dev/null
if ! head -n 1 "$request_file" 2>/dev/null | grep -q '^GET /.* HTTP/1\.1'; then
  fail "the signed Vorunda.exe did not ask the update server for its version under Wine"
fi

note "took $(($(date +%s) - started)) s"
if [ "$failures" -ne 0 ]; then
  echo "release test: $failures checks failed" >&2
  exit 1
fi
echo "release test: passed"
