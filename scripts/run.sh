#!/usr/bin/env bash
# Vorunda's main job on this machine: a real quick scan under Wine against a local update
# server. Builds what is needed, starts the update server on a free loopback port with its
# demonstration store, starts the harmless test program that the store knows as malware,
# and runs the console scanner against the server. Extra arguments go to the scanner
# (for example -l=de-de or -d).
#
# Exits 0 when the scan ran (whatever it found; its report is build/run/report.json) and
# with the scanner's own code otherwise (2 no connection, 3 wrong usage, 4 scan incomplete).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh || exit 1
echo "== building (the first run takes a few minutes)"
bash scripts/build.sh native || exit 1
bash scripts/build.sh win64 || exit 1

run="$root/build/run"
mkdir -p "$run"
harness="$root/tests/wine/harness.sh"
state="$root/build/run-wine"
harmless="$root/build/win64/tools/harmless/vorunda-harmless.exe"

read -r port server_pid < <(bash scripts/serve.sh --background --db "$run/signatures.db" --harmless "$harmless") ||
  { echo "run: the update server did not start" >&2; exit 1; }
"$harness" "$state" start || { kill "$server_pid"; exit 1; }

cleanup() {
  kill "$harmless_pid" 2>/dev/null
  "$harness" "$state" stop
  kill "$server_pid" 2>/dev/null
}
"$harness" "$state" run "$harmless" 300 &
harmless_pid=$!
trap cleanup EXIT
for _ in $(seq 1 100); do pgrep -f 'vorunda-harmless.exe 300' >/dev/null && break; sleep 0.2; done
sleep 1

echo "== update server on 127.0.0.1:$port; harmless test program running"
echo "== vorunda-scan.exe -u=127.0.0.1:$port $*"
cd "$run"
"$harness" "$state" run "$root/build/win64/app/vorunda-scan.exe" "-u=127.0.0.1:$port" \
  --json "$run/report.json" "$@"
code=$?
echo "== vorunda-scan.exe exited with code $code (0 clean, 1 detections found); report: build/run/report.json"
case $code in
  0|1) exit 0 ;;
  *) exit $code ;;
esac
