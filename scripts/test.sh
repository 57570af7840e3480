#!/usr/bin/env bash
# Runs every test of the project: native unit tests, the same under ASan/UBSan with the
# fuzz targets replaying their corpora, the Windows tests under Wine, the 32-bit Windows
# build (compiled and linked; this kernel cannot run it) and the release test.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/install-deps.sh || exit 1

# The four builds and the Wine prefixes of the end-to-end tests take about 5 GiB. A full disk
# shows up later as unrelated-looking failures (no Wine prefix, no CMake scratch folder), so
# say it plainly before starting.
free_kib=$(df -Pk "$root" | awk 'NR == 2 { print $4 }')
if [ -n "$free_kib" ] && [ "$free_kib" -lt $((6 * 1024 * 1024)) ]; then
  echo "test: only $((free_kib / 1024)) MiB free under $root; a full run needs about 5 GiB" >&2
fi

passed=0
failed=0
skipped=0
status=0
# Runs one build folder's ctest and adds its figures. ctest counts a skipped test among the
# ones that did not fail, so skips are taken from its "did not run" list and counted apart.
run_ctest() {
  local dir=$1
  local log
  log=$(mktemp)
  (cd "build/$dir" && ctest -j"$(nproc)" --timeout 900 --output-on-failure) 2>&1 | tee "$log" | tail -n 25
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    echo "test: ctest in build/$dir did not finish" >&2
    failed=$((failed + 1))
    status=1
  else
    local bad total skips
    bad=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
    total=$(sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
    skips=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log")
    passed=$((passed + total - bad - skips))
    failed=$((failed + bad))
    skipped=$((skipped + skips))
    [ "$bad" -eq 0 ] || status=1
  fi
  rm -f "$log"
}

for kind in native sanitize win64; do
  echo "== build $kind"
  if ! bash scripts/build.sh "$kind"; then
    echo "test: the $kind build failed" >&2
    failed=$((failed + 1))
    status=1
    continue
  fi
  echo "== test $kind"
  run_ctest "$kind"
done

echo "== build win32 (compile and link only)"
if ! bash scripts/build.sh win32; then
  echo "test: the win32 build failed" >&2
  failed=$((failed + 1))
  status=1
fi

# The release: two release builds in two fresh clones compared byte for byte, and signing.
echo "== release (two release builds in two folders, signing)"
if bash tests/release/release_test.sh; then
  passed=$((passed + 1))
else
  echo "test: the release test failed" >&2
  failed=$((failed + 1))
  status=1
fi

echo "$passed passed, $failed failed, $skipped skipped"
exit $status
