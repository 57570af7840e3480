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
exit $status
