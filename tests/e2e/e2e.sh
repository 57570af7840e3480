#!/usr/bin/env bash
# End to end: the real console scanner under Wine against the real update server on
# loopback, with traces from the shipped list planted in a Wine prefix of its own and the
# harmless test program running as known malware.
#
#   e2e.sh ROOT NATIVE_BUILD SCAN_EXE HARMLESS_EXE STATE
#
# 1. planted traces and the running program: exit 1, exactly those detections, traces=
#    counts every trace hit, request.txt is what the server received (without the
#    byte-order mark);
# 2. nothing planted, the program stopped: exit 0;
# 3. no server listening, --retries 1: exit 2;
# 4. a server that answers every request with 503: exit 4, the cause on standard error and
#    in the report, and never "No malware found.".
set -u
root=$1
native=$2
scan=$3
harmless=$4
state=$5
harness="$root/tests/wine/harness.sh"
python=/usr/bin/python3
here="$root/tests/e2e"
work=$(mktemp -d /tmp/vorunda-e2e.XXXXXX)
status=0
pids=()

wine_run() { "$harness" "$state" run "$@"; }
fail() { echo "FAIL: $*"; status=1; }

# The first key of `path` under HKCU that does not exist yet: deleting it after the test
# removes exactly what the test added. Empty when the whole path exists.
first_missing_key() {
  local path=$1 prefix="" part
  local IFS='\\'
  for part in $path; do
    prefix=${prefix:+$prefix\\}$part
    if ! wine_run reg query "HKCU\\$prefix" >/dev/null 2>&1; then
      echo "$prefix"
      return
    fi
  done
}

unplant() {
  [ -n "${value_missing:-}" ] && wine_run reg delete "HKCU\\$value_missing" /f >/dev/null 2>&1
  [ -n "${value_planted:-}" ] && [ -z "${value_missing:-}" ] &&
    wine_run reg delete "HKCU\\$value_key" /v "$value_value" /f >/dev/null 2>&1
  [ -n "${key_missing:-}" ] && wine_run reg delete "HKCU\\$key_missing" /f >/dev/null 2>&1
  [ -n "${planted_dir_top:-}" ] && rm -rf "$planted_dir_top"
  value_missing="" value_planted="" key_missing="" planted_dir_top=""
}

cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  unplant
  "$harness" "$state" stop
  rm -rf "$work"
}
trap cleanup EXIT

for tool in "$native/server/vorunda-server" "$native/tools/sig/vorunda-sig"; do
  [ -x "$tool" ] || { echo "e2e: $tool is missing; build the native tree first"; exit 1; }
done
"$harness" "$state" start || exit 1

# Three traces of the shipped list: a file under the temp folder, a registry value and a
# registry key, both under HKEY_CURRENT_USER.
"$python" "$root/tools/traces/generate_trace_list.py" "$work/records.txt"
tr -d '\r' <"$work/records.txt" >"$work/records.lf"
file_record=$(grep -m1 -E '^6\|[^|]+\|temp\+\\[^|]+$' "$work/records.lf")
value_record=$(grep -m1 -E '^7\|[^|]+\|HKEY_CURRENT_USER\|\\[^|]+\|[A-Za-z0-9][^|]*[^ |]$' "$work/records.lf")
key_record=$(grep -m1 -E '^7\|[^|]+\|HKEY_CURRENT_USER\|\\[^|]+[^\\|]\|$' "$work/records.lf")
[ -n "$file_record" ] && [ -n "$value_record" ] && [ -n "$key_record" ] ||
  { echo "e2e: the shipped list lacks a plantable trace"; exit 1; }
IFS='|' read -r _ file_name file_location <<<"$file_record"
IFS='|' read -r _ value_name _ value_key value_value <<<"$value_record"
IFS='|' read -r _ key_name _ key_key _ <<<"$key_record"
value_key=${value_key#\\}
key_key=${key_key#\\}

# Plant them.
temp_win=$(wine_run cmd /c 'echo %TEMP%' | tr -d '\r\n')
file_win="$temp_win${file_location#temp+}"
planted_file=$(wine_run winepath -u "$file_win" | tr -d '\r\n')
rest=${file_location#temp+\\}
planted_dir_top="$(wine_run winepath -u "$temp_win" | tr -d '\r\n')/${rest%%\\*}"
[ "${rest%%\\*}" = "$rest" ] && planted_dir_top=$planted_file
mkdir -p "$(dirname "$planted_file")" && echo "planted by the end-to-end test" >"$planted_file"
value_missing=$(first_missing_key "$value_key")
key_missing=$(first_missing_key "$key_key")
value_planted=1
wine_run reg add "HKCU\\$value_key" /v "$value_value" /d planted /f >/dev/null 2>&1 ||
  fail "could not plant the registry value"
wine_run reg add "HKCU\\$key_key" /f >/dev/null 2>&1 || fail "could not plant the registry key"

# The server (with the harmless program's signatures) behind a recording relay.
read -r server_port server_pid < <(VORUNDA_BUILD="$native" bash "$root/scripts/serve.sh" \
  --background --db "$work/signatures.db" --harmless "$harmless")
[ -n "${server_pid:-}" ] || { echo "e2e: the update server did not start"; exit 1; }
pids+=("$server_pid")
"$python" "$here/record_proxy.py" "$work/proxy.port" "$server_port" "$work/received.bin" &
pids+=($!)
for _ in $(seq 1 50); do [ -s "$work/proxy.port" ] && break; sleep 0.1; done
proxy_port=$(cat "$work/proxy.port")

wine_run "$harmless" 120 &
pids+=($!)
# Wait until Wine runs it as a process of its own (its command line names the program).
for _ in $(seq 1 100); do pgrep -f 'vorunda-harmless.exe 120' >/dev/null && break; sleep 0.2; done
sleep 2

# 1. Everything planted.
mkdir -p "$work/scan1"
(cd "$work/scan1" && wine_run "$scan" -d "-u=127.0.0.1:$proxy_port" --retries 1 --json report.json \
  >stdout.txt 2>stderr.txt)
code=$?
[ $code -eq 1 ] || { fail "planted scan exited $code, expected 1"; cat "$work/scan1/stdout.txt"; }
harmless_win=$(wine_run winepath -w "$harmless" | tr -d '\r\n')
# HKEY_CURRENT_USER\Software is one key in both registry views, so the 32-bit program
# finds each registry trace twice: 5 trace hits.
"$python" "$here/check_report.py" "$work/scan1/report.json" 5 \
  "$file_name=$file_win" \
  "$value_name=HKEY_CURRENT_USER\\$value_key$value_value" \
  "$value_name=HKEY_CURRENT_USER\\$value_key$value_value" \
  "$key_name=HKEY_CURRENT_USER\\$key_key" \
  "$key_name=HKEY_CURRENT_USER\\$key_key" \
  "Test.Win32.HarmlessSample=$harmless_win" || fail "the planted scan's report differs"
"$python" - "$work/scan1/request.txt" "$work/received.bin" <<'PY' || fail "request.txt is not what the server received"
import sys
document = open(sys.argv[1], "rb").read()
received = open(sys.argv[2], "rb").read()
tail = b"\xff\xfe" + document + b"\r\n--123123123123--\r\n"
if not document or not received.endswith(tail):
    print("request.txt: %d bytes, received: %d bytes" % (len(document), len(received)))
    sys.exit(1)
if "traces=5\r\n".encode("utf-16-le") not in document:
    print("traces=5 is not in the document")
    sys.exit(1)
PY
[ -f "$work/scan1/unscannable files.txt" ] || fail "the -d switch wrote no \"unscannable files.txt\""

# 2. Nothing planted, nothing running: a clean scan.
kill "${pids[2]}" 2>/dev/null
wine_run taskkill /f /im vorunda-harmless.exe >/dev/null 2>&1
unplant
sleep 1
mkdir -p "$work/scan2"
(cd "$work/scan2" && wine_run "$scan" "-u=127.0.0.1:$server_port" --retries 1 --json report.json \
  >stdout.txt 2>stderr.txt)
code=$?
[ $code -eq 0 ] || { fail "clean scan exited $code, expected 0"; cat "$work/scan2/stdout.txt"; }
"$python" "$here/check_report.py" "$work/scan2/report.json" 0 || fail "the clean scan's report differs"
[ -e "$work/scan2/request.txt" ] && fail "request.txt written without -d"

# 3. No server listening.
kill "$server_pid" 2>/dev/null
wait "$server_pid" 2>/dev/null
(cd "$work/scan2" && wine_run "$scan" "-u=127.0.0.1:$server_port" --retries 1 >/dev/null 2>&1)
code=$?
[ $code -eq 2 ] || fail "scan without a server exited $code, expected 2"

# 4. A server that is there but answers 503: the scan runs and cannot find out.
"$python" - "$work/busy.port" <<'PY' &
import http.server, sys
class Busy(http.server.BaseHTTPRequestHandler):
    def reply(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.rfile.read(length)
        self.send_response(503)
        self.send_header("Content-Length", "5")
        self.end_headers()
        self.wfile.write(b"busy\n")
    do_GET = do_POST = reply
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Busy)
open(sys.argv[1], "w").write(str(server.server_address[1]))
server.serve_forever()
PY
pids+=($!)
for _ in $(seq 1 50); do [ -s "$work/busy.port" ] && break; sleep 0.1; done
mkdir -p "$work/scan4"
(cd "$work/scan4" && wine_run "$scan" "-u=127.0.0.1:$(cat "$work/busy.port")" --retries 0 \
  --json report.json >stdout.txt 2>stderr.txt)
code=$?
[ $code -eq 4 ] || fail "scan against a 503 server exited $code, expected 4"
grep -q "answered with HTTP status 503" "$work/scan4/stderr.txt" ||
  fail "the 503 scan's standard error lacks its cause: $(cat "$work/scan4/stderr.txt")"
grep -q "No malware found" "$work/scan4/stdout.txt" && fail "the 503 scan printed \"No malware found.\""
"$python" - "$work/scan4/report.json" <<'PY' || fail "the 503 scan's report does not name its cause"
import json, sys
report = json.load(open(sys.argv[1], encoding="utf-8"))
sys.exit(0 if report["status"] == "incomplete" and "HTTP status 503" in (report["error"] or "") else 1)
PY

[ $status -eq 0 ] && echo "end-to-end: all checks passed"
exit $status
