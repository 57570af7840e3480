#!/usr/bin/env bash
# The shipped trace container is exactly what the generator and the container tool make,
# and it holds the demonstration list's counts.
#   traces_shipped_container.sh PYTHON TOOL GENERATOR COMMITTED_CONTAINER
set -u
python=$1 tool=$2 generator=$3 committed=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" "$generator" "$work/traces.txt" || { echo "FAIL: the generator failed"; exit 1; }
"$tool" build "$work/traces.txt" "$work/traces.bin" >/dev/null || { echo "FAIL: the build failed"; exit 1; }
if ! cmp "$work/traces.bin" "$committed"; then
  echo "FAIL: regenerating the list and rebuilding gives other bytes than $committed"
  exit 1
fi
longest=$(awk '{ if (length($0) > m) m = length($0) } END { print m }' "$work/traces.txt")
# awk counts the CR that ends each line.
if [ "$longest" -ge 261 ]; then
  echo "FAIL: the longest line has $((longest - 1)) characters"
  exit 1
fi

out=$("$tool" verify "$committed") || { echo "FAIL: verify failed: $out"; exit 1; }
for line in "records: 53743" "kind 6: 28211" "kind 7: 25532" "no token: 1272" \
            "token programfilesdir: 16390" "token ProgramFilesDir: 1448" "token systemroot: 6869" \
            "token temp: 135" "token Desktop: 1"; do
  grep -qx "$line" <<<"$out" || { echo "FAIL: verify does not report '$line'"; echo "$out"; exit 1; }
done
[ "$(head -n 1 <<<"$out")" = "records: 53743" ] || { echo "FAIL: first line is not the record count"; exit 1; }
echo "shipped container reproduced and verified"
