#!/usr/bin/env bash
# vorunda-traces from the outside: building is deterministic and verify reports what the
# program will load; bad input and damaged containers fail with the file (and line) named.
#   traces_tool_test.sh TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# expect_failure NAME EXPECTED_MESSAGE COMMAND...: the command exits 1 and says where.
expect_failure() {
  local name=$1 message=$2
  shift 2
  local out status
  # A command that hangs is a failure too: give it 20 s (timeout exits 124).
  out=$(timeout 20 "$@" 2>&1 </dev/null)
  status=$?
  [ "$status" -eq 1 ] || fail "$name: exit status $status, expected 1 ($out)"
  case "$out" in
    *"$message"*) ;;
    *) fail "$name: message '$out' lacks '$message'" ;;
  esac
}

printf '6|Trojan.Qorba|programfilesdir+\\Qorba\\qorba.exe\r\n6|Adware.Zvelin|C:\\zvelin.dll\n6|Adware.Zvelin|ProgramFilesDir+\\Zv\\zv.exe\r\n7|Worm.Vexta|HKEY_CURRENT_USER|\\Software\\Vexta|Run\n5|Other|x\n' >"$work/records.txt"

"$tool" build "$work/records.txt" "$work/a.bin" >/dev/null || fail "build exits non-zero"
"$tool" build "$work/records.txt" "$work/b.bin" >/dev/null || fail "second build exits non-zero"
cmp -s "$work/a.bin" "$work/b.bin" || fail "two builds of the same records differ"

# LF and CR LF input give the same container.
tr -d '\r' <"$work/records.txt" >"$work/lf.txt"
"$tool" build "$work/lf.txt" "$work/lf.bin" >/dev/null
cmp -s "$work/a.bin" "$work/lf.bin" || fail "LF-only input gives other bytes than CR LF input"

expected='records: 5
kind 5: 1
kind 6: 3
kind 7: 1
token ProgramFilesDir: 1
token programfilesdir: 1
no token: 1'
out=$("$tool" verify "$work/a.bin")
[ $? -eq 0 ] || fail "verify of a fresh container exits non-zero"
[ "$out" = "$expected" ] || fail "verify printed:
$out
expected:
$expected"

# Input the builder must refuse, each with the line it concerns.
long=$(printf '6|n|C:%0256d' 0)
cases=(
  "overlong line|records.txt:2: line is 262 characters long|6|a|b\n${long}\n"
  "blank line|records.txt:2: blank line|6|a|b\n\n6|c|d\n"
  "lone CR|records.txt:1: CR inside the line|6|a|b\rc\n"
  "too few fields|records.txt:3: a record needs at least three fields|6|a|b\n7|c|d\n6|e\n"
  "kind not a number|records.txt:1: the kind field must be a decimal number|x|a|b\n"
  "byte-order mark|records.txt:1: starts with a UTF-8 byte-order mark|\xEF\xBB\xBF6|a|b\n"
  "NUL byte|records.txt:1: NUL byte|6|a\0|b\n"
)
for c in "${cases[@]}"; do
  name=${c%%|*}
  rest=${c#*|}
  message=${rest%%|*}
  content=${rest#*|}
  printf "$content" >"$work/records.txt"
  expect_failure "$name" "$message" "$tool" build "$work/records.txt" "$work/out.bin"
done
: >"$work/empty.txt"
expect_failure "no records" "empty.txt: no records" "$tool" build "$work/empty.txt" "$work/out.bin"
expect_failure "missing input" "missing.txt: cannot read" "$tool" build "$work/missing.txt" "$work/out.bin"
expect_failure "unwritable output" "cannot write" "$tool" build "$work/lf.txt" "$work/no/such/dir/out.bin"

# Damaged containers.
cp "$work/a.bin" "$work/flipped.bin"
printf '\x55' | dd of="$work/flipped.bin" bs=1 seek=150 conv=notrunc status=none
expect_failure "flipped data byte" "flipped.bin: damaged: the MD5 digest does not match" "$tool" verify "$work/flipped.bin"
head -c 136 "$work/a.bin" >"$work/short.bin"
expect_failure "header only" "short.bin: not a trace container: 136 bytes or less" "$tool" verify "$work/short.bin"
{ printf 'XXXX'; tail -c +5 "$work/a.bin"; } >"$work/magic.bin"
expect_failure "wrong magic" "magic.bin: not a trace container: it does not begin with TVRN" "$tool" verify "$work/magic.bin"
expect_failure "missing container" "none.bin: cannot read" "$tool" verify "$work/none.bin"

# What is not a regular file is refused at once, by both commands: no abort, no wait for a
# FIFO's writer, no endless read of a device.
mkdir "$work/folder"
mkfifo "$work/fifo"
for input in "folder|is a folder" "fifo|is not a regular file" "/dev/zero|is not a regular file"; do
  path=${input%%|*}
  message=${input#*|}
  case "$path" in /*) ;; *) path="$work/$path" ;; esac
  expect_failure "build from $path" "$path: $message" "$tool" build "$path" "$work/out.bin"
  expect_failure "verify $path" "$path: $message" "$tool" verify "$path"
done
expect_failure "build into a FIFO" "fifo: is not a regular file; nothing written" \
  "$tool" build "$work/lf.txt" "$work/fifo"

# Records the program would load as an empty database are not written: LF lines that fit
# the 64 MiB bound as they are, but not with the CR LF and final NUL the container holds.
python3 -c "
import sys
line = b'6|Trojan.Big|C:/big/' + b'x' * 230 + b'.exe' + bytes([10])
sys.stdout.buffer.write(line * (67108864 // len(line) - 10))" >"$work/big.txt"
rm -f "$work/out.bin"
expect_failure "records past 64 MiB inflated" "the program loads at most 67108864 (64 MiB)" \
  "$tool" build "$work/big.txt" "$work/out.bin"
[ ! -e "$work/out.bin" ] || fail "a container of records past 64 MiB was written"
truncate -s 70M "$work/huge.txt"
expect_failure "input past 64 MiB" "huge.txt: is 73400320 bytes; at most 67108864 are read" \
  "$tool" build "$work/huge.txt" "$work/out.bin"
rm -f "$work/big.txt" "$work/huge.txt"

# Crafted containers, written with a correct digest unless the case is about the digest.
python3 - "$work" <<'PY'
import hashlib, struct, sys, zlib
work = sys.argv[1]

def container(records, start=None, digest=None):
    data = [b'\0', b'', b'', b'', b'\0', records]
    streams = [zlib.compress(d, 9) for d in data]
    table, offset = b'', 136
    for d, s in zip(data, streams):
        table += struct.pack('<III', offset, len(s), len(d))
        offset += len(s)
    body = b''.join(streams)
    size = 136 + len(body)
    if start is not None:
        table = struct.pack('<I', start) + table[4:]
    first = struct.unpack('<I', table[:4])[0]
    whole = b'\0' * 136 + body
    md5 = digest if digest is not None else hashlib.md5(whole[first:]).digest()
    head = b'TVRN' + struct.pack('<I', 136) + md5 + struct.pack('<I', 0) + b'\0' * 24 + table + b'\0' * 12
    return head + body

def write(name, content):
    with open(work + '/' + name, 'wb') as f:
        f.write(content)

# 16 Mi records of two characters in a section just under the 64 MiB bound.
write('many_short_records.bin', container(b'ab\r\n' * (16 * 1024 * 1024 - 1) + b'\0'))
# As many short records as the program loads.
write('million_records.bin', container(b'6|a|b\r\n' * 1000000 + b'\0'))
# Section 0 said to start at the end: the digest is MD5 of nothing and covers no section.
plain = container(b'6|a|b\r\n\0')
write('digest_covers_nothing.bin', container(b'6|a|b\r\n\0', start=len(plain), digest=hashlib.md5(b'').digest()))
# Records one past the bound, and a token with an escape sequence in it.
write('too_many_records.txt', b'6|a|b\n' * 1000001)
# (0x9D has no character in Windows-1252 and becomes the C1 control U+009D.)
write('escape_token.txt', b'6|A|pro\x1b[31mgram+\\x\\y.exe\n6|B|\x9devil+\\z.exe\n')
PY

# max_kib COMMAND...: runs it and prints its peak resident memory in KiB last.
max_kib() { /usr/bin/time -f '%M' timeout 60 "$@" 2>&1 </dev/null | tail -n 1; }

expect_failure "16 Mi two-character records" "many_short_records.bin: 16777215 record lines; the program loads at most 1000000" \
  "$tool" verify "$work/many_short_records.bin"
peak=$(max_kib "$tool" verify "$work/many_short_records.bin")
[ "$peak" -lt 400000 ] 2>/dev/null || fail "verify of 16 Mi short records peaked at ${peak} KiB (at most 400000)"

out=$(timeout 60 "$tool" verify "$work/million_records.bin" 2>&1)
case "$out" in "records: 1000000"*) ;; *) fail "a million short records: verify printed '$out'" ;; esac
peak=$(max_kib "$tool" verify "$work/million_records.bin")
[ "$peak" -lt 200000 ] 2>/dev/null || fail "verify of a million short records peaked at ${peak} KiB (at most 200000)"

expect_failure "digest that covers nothing" "digest_covers_nothing.bin: section 0 (bytes" \
  "$tool" verify "$work/digest_covers_nothing.bin"
expect_failure "one record past the bound" "too_many_records.txt: 1000001 records; the program loads at most 1000000" \
  "$tool" build "$work/too_many_records.txt" "$work/out.bin"

# What verify prints from the file is escaped: no terminal control reaches the terminal.
"$tool" build "$work/escape_token.txt" "$work/escape.bin" >/dev/null || fail "build of the escape records failed"
out=$("$tool" verify "$work/escape.bin" 2>&1)
case "$out" in *'token pro\x1B[31mgram: 1'*) ;; *) fail "escape sequence not shown escaped: '$out'" ;; esac
case "$out" in *$'\x1b'*|*$'\xc2\x9d'*) fail "verify printed a control character raw" ;; esac
case "$out" in *'token \x9Devil: 1'*) ;; *) fail "C1 control not shown escaped: '$out'" ;; esac
rm -f "$work"/many_short_records.bin "$work"/million_records.bin "$work"/too_many_records.txt

"$tool" >/dev/null 2>&1
[ $? -eq 2 ] || fail "no arguments: exit status is not 2"
"$tool" verify >/dev/null 2>&1
[ $? -eq 2 ] || fail "verify without a container: exit status is not 2"

[ "$failures" -eq 0 ] && echo "all vorunda-traces checks passed"
exit $((failures > 0))
