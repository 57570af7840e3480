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
#    the same scan with --per-trace (every trace tested by its own open): the same
#    request.txt but for its time= line;
# 2. nothing planted, the program stopped: exit 0;
# 3. no server listening, --retries 1: exit 2;
# 4. a server that answers every request with 503: exit 4, the cause on standard error and
#    in the report, and never "No malware found.".
set -u
root=$1
. "$root/tests/e2e/e2e_lib.sh"
e2e_arguments e2e "$@"
. "$(dirname "$state")/tools.sh" || exit 1  # the build's tools, found by CMake
pl_python=$VORUNDA_PYTHON
python=$VORUNDA_PYTHON
trap e2e_finish EXIT

for tool in "$native/server/vorunda-server" "$native/tools/sig/vorunda-sig"; do
  [ -x "$tool" ] || abort "$tool is missing; build the native tree first"
done
"$harness" "$state" start || exit 1

# Three traces of the shipped list: a file under the temp folder, a registry value and a
# registry key, both under HKEY_CURRENT_USER.
pl_plant_traces || abort "could not plant the traces"

# The server (with the harmless program's signatures) behind a recording relay.
pl_start_server || abort "the update server did not start"
"$python" "$here/record_proxy.py" "$work/proxy.port" "$server_port" "$work/received.bin" &
pl_pids+=($!)
wait_for 20 test -s "$work/proxy.port" || abort "the recording relay gave no port within 20 s"
proxy_port=$(cat "$work/proxy.port")

# It runs until step 2 stops it: its own limit only ends it should the test die, and lies
# beyond the two scans on a loaded machine.
pl_start_harmless 900 || fail "the harmless program did not start"

# 1. Everything planted.
mkdir -p "$work/scan1"
(cd "$work/scan1" && wine_run "$exe" -d "-u=127.0.0.1:$proxy_port" --retries 1 --json report.json \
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

# 1b. The same machine with every trace tested by its own open: the same document.
mkdir -p "$work/scan1p"
(cd "$work/scan1p" && wine_run "$exe" -d "-u=127.0.0.1:$server_port" --retries 1 --per-trace \
  --json report.json >stdout.txt 2>stderr.txt)
code=$?
[ $code -eq 1 ] || fail "the per-trace scan exited $code, expected 1"
"$python" - "$work/scan1/request.txt" "$work/scan1p/request.txt" <<'PY' || fail "the per-trace scan's request.txt differs"
import sys
def lines(name):
    text = open(name, "rb").read().decode("utf-16-le")
    return [l for l in text.split("\r\n") if not l.startswith("time=")]
listed, per_trace = lines(sys.argv[1]), lines(sys.argv[2])
if listed != per_trace or len(listed) < 10:
    import difflib
    print("\n".join(difflib.unified_diff(per_trace, listed, "per trace", "by listing", lineterm="")))
    sys.exit(1)
PY

# 2. Nothing planted, nothing running: a clean scan.
pl_stop_harmless || fail "the harmless program did not end"
pl_unplant || fail "the planted traces could not be removed"
mkdir -p "$work/scan2"
(cd "$work/scan2" && wine_run "$exe" "-u=127.0.0.1:$server_port" --retries 1 --json report.json \
  >stdout.txt 2>stderr.txt)
code=$?
[ $code -eq 0 ] || { fail "clean scan exited $code, expected 0"; cat "$work/scan2/stdout.txt"; }
"$python" "$here/check_report.py" "$work/scan2/report.json" 0 || fail "the clean scan's report differs"
[ -e "$work/scan2/request.txt" ] && fail "request.txt written without -d"

# 3. No server listening.
pl_stop_server
(cd "$work/scan2" && wine_run "$exe" "-u=127.0.0.1:$server_port" --retries 1 >/dev/null 2>&1)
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
pl_pids+=($!)
wait_for 20 test -s "$work/busy.port" || abort "the 503 server gave no port within 20 s"
mkdir -p "$work/scan4"
(cd "$work/scan4" && wine_run "$exe" "-u=127.0.0.1:$(cat "$work/busy.port")" --retries 0 \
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
