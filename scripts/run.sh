#!/usr/bin/env bash
# Vorunda on this machine, as a user meets it. Builds what is needed, starts the update
# server on a free loopback port with its demonstration store and the harmless test
# program (which that store knows as malware), and plants three harmless demonstration
# traces of the shipped list in a Wine prefix of the run's own.
#
# With a display (DISPLAY set): opens Vorunda.exe there against the server; click through
# it. Closing the window (or Ctrl+C) stops the server and the program and removes the
# planted traces.
#
# Without a display: runs the window on a virtual display and walks through it as a user
# would (start page, terms box, Start, scan page, results page, an expanded detection,
# Save log, exit page), saving a screenshot of each step to build/run/tour/NN-name.png and
# the log to build/run/scan.log; then runs the console scanner against the same server
# (extra arguments go to it, for example -l=de-de or -d). Exits 0 when the tour's checks
# held and the scan ran, whatever it found, and with the scanner's own code otherwise (2 no
# connection, 3 wrong usage, 4 scan incomplete).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh || exit 1
echo "== building (the first run takes a few minutes)"
bash scripts/build.sh native || exit 1
bash scripts/build.sh win64 || exit 1

native="$root/build/native"
harmless="$root/build/win64/tools/harmless/vorunda-harmless.exe"
exe="$root/build/win64/app/Vorunda.exe"
run="$root/build/run"
mkdir -p "$run"

if [ -n "${DISPLAY:-}" ]; then
  state="$root/build/win64/run-window"
  work=$(mktemp -d /tmp/vorunda-run.XXXXXX)
  status=0
  . "$root/tests/e2e/e2e_lib.sh"
  cleanup() {
    trap - EXIT INT TERM
    wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1
    pl_cleanup
    "$harness" "$state" stop
    rm -rf "$work"
    echo "== stopped: the update server, the harmless program and Wine; the planted traces are removed"
  }
  trap cleanup EXIT
  trap 'exit 130' INT TERM
  "$harness" "$state" start || exit 1
  wait_headless_desktop || { echo "run: the prefix's desktop runs without a display" >&2; exit 1; }
  pl_plant_traces || { echo "run: could not plant the demonstration traces" >&2; exit 1; }
  pl_start_server || { echo "run: the update server did not start" >&2; exit 1; }
  pl_start_harmless 86400
  echo "== Vorunda.exe is open on display $DISPLAY against the update server on 127.0.0.1:$server_port, with the harmless test program and 3 demonstration traces in build/win64/run-window; close the window or press Ctrl+C to stop and clean up"
  (cd "$run" && "$harness" "$state" run-shown "$exe" "-u=127.0.0.1:$server_port" "$@")
  exit 0
fi

echo "== no display: a tour of the window on a virtual display (about two minutes)"
bash tests/e2e/product.sh "$root" "$native" "$exe" "$harmless" "$root/build/win64/run-tour" "$run"
tour=$?
echo "== the tour's screenshots are in build/run/tour/, its saved log is build/run/scan.log"
ls "$run/tour"

harness="$root/tests/wine/harness.sh"
state="$root/build/win64/run-wine"

# Clean-up knows exactly what this script started, by pid, and is armed before anything
# starts.
server_pid="" harmless_pid="" wine_started=0
cleanup() {
  [ -n "$harmless_pid" ] && kill "$harmless_pid" 2>/dev/null
  [ "$wine_started" -eq 1 ] && "$harness" "$state" stop
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
}
trap cleanup EXIT

read -r port server_pid < <(bash scripts/serve.sh --background --db "$run/signatures.db" --harmless "$harmless") ||
  { echo "run: the update server did not start" >&2; exit 1; }
wine_started=1
"$harness" "$state" start || exit 1
"$harness" "$state" run "$harmless" 300 &
harmless_pid=$!
"$harness" "$state" wait-running "$harmless_pid" vorunda-harmless.exe || exit 1
sleep 1

echo "== update server on 127.0.0.1:$port; harmless test program running"
echo "== vorunda-scan.exe -u=127.0.0.1:$port $*"
cd "$run"
"$harness" "$state" run "$root/build/win64/app/vorunda-scan.exe" "-u=127.0.0.1:$port" \
  --json "$run/report.json" "$@"
code=$?
echo "== vorunda-scan.exe exited with code $code (0 clean, 1 detections found); report: build/run/report.json"
[ $tour -eq 0 ] || { echo "== the tour's checks failed (see above)"; exit 1; }
case $code in
  0|1) exit 0 ;;
  *) exit $code ;;
esac
