#!/usr/bin/env bash
# Fuzzes every fuzz target of the sanitizer build for a while and grows its committed seed
# corpus with the inputs that reach new coverage. The test command only replays the corpora;
# this script is what finds new inputs.
#
#   scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (default 180 s, every target)
#
# Each target runs with a scratch corpus first and its committed corpus as seeds; then
# libFuzzer's merge adds to the committed corpus only the new inputs that add coverage.
# Prints one line per target: coverage (edges) and executions of the run, and how many
# inputs were added. A crash stops that target and leaves its input in build/fuzz-crashes/.
#
# Then, unless targets are named (name trace_listing to run it alone), the trace checks by
# listing are compared with the per-trace checks under Wine over SECONDS random trees of
# folders, files, keys and values (trace_listing_win32_test, seeds from the clock; a
# failing seed is printed and can be replayed with VORUNDA_TREE_SEEDS=SEED:1).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-180}
shift || true
bash scripts/install-deps.sh || exit 1
bash scripts/build.sh sanitize || exit 1
list="$root/build/sanitize/fuzzers.txt"
[ -s "$list" ] || { echo "fuzz: $list is missing or empty" >&2; exit 1; }

work="" status=0
cleanup() { [ -z "$work" ] || rm -rf "$work"; }
trap cleanup EXIT
work=$(mktemp -d "${TMPDIR:-/tmp}/vorunda-fuzz.XXXXXX")
crashes="$root/build/fuzz-crashes"
mkdir -p "$crashes"

printf '%-26s %10s %14s %8s\n' target coverage executions added
while read -r name program corpus; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  scratch="$work/$name"
  mkdir -p "$scratch"
  before=$(find "$corpus" -type f | wc -l)
  log="$work/$name.log"
  "$program" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$crashes/$name-" \
    "$scratch" "$corpus" >"$log" 2>&1
  code=$?
  "$program" -merge=1 "$corpus" "$scratch" >>"$log" 2>&1 || code=1
  after=$(find "$corpus" -type f | wc -l)
  coverage=$(grep -oE 'cov: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  executions=$(grep -oE 'stat::number_of_executed_units: [0-9]+' "$log" | tail -n 1 | cut -d' ' -f2)
  printf '%-26s %10s %14s %8s\n' "$name" "${coverage:-?}" "${executions:-?}" "$((after - before))"
  if [ $code -ne 0 ]; then
    echo "fuzz: $name stopped with code $code; its log:" >&2
    tail -n 30 "$log" >&2
    status=1
  fi
done <"$list"

if [ $# -eq 0 ] || [[ " $* " == *" trace_listing "* ]]; then
  bash scripts/build.sh win64 >/dev/null || exit 1
  harness="$root/tests/wine/harness.sh"
  state="$root/build/win64/fuzz-wine"
  first=$(( $(date +%s) % 1000000 ))
  "$harness" "$state" start || exit 1
  VORUNDA_TREE_SEEDS="$first:$seconds" "$harness" "$state" run \
    "$root/build/win64/tests/scan/trace_listing_win32_test.exe" >"$work/trace_listing.log" 2>&1
  code=$?
  "$harness" "$state" stop
  printf '%-26s seeds %d to %d: %s\n' trace_listing "$first" $((first + seconds - 1)) \
    "$([ $code -eq 0 ] && echo "identical results" || echo "DIFFERENT")"
  if [ $code -ne 0 ]; then
    grep -E "seed|Failure|Expected|Which is|actual" "$work/trace_listing.log" | head -n 60 >&2
    status=1
  fi
fi
exit $status
