#!/usr/bin/env bash
# Builds Vorunda for 64-bit Windows and runs it under Wine; returns its exit code.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh || exit 1
bash scripts/build.sh win64 -DVORUNDA_TESTS=OFF || exit 1
harness="$root/tests/wine/harness.sh"
state="$root/build/run-wine"
"$harness" "$state" start || exit 1
"$harness" "$state" run "$root/build/win64/app/Vorunda.exe" "$@"
code=$?
"$harness" "$state" stop
echo "Vorunda.exe exited with code $code"
exit $code
