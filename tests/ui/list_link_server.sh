#!/usr/bin/env bash
# The results list's name links against the real update server: the list's Wine test
# clicks two names with the server's address as the encyclopedia's, and every address
# that ShellExecuteW was given must answer 200 from the server with the name on the page.
#
#   list_link_server.sh ROOT NATIVE_BUILD WINE_STATE TEST_EXE
# Exits 77 (skipped) when the native build has no server.
set -u
root=$1
native=$2
state=$3
test_exe=$4
server="$native/server/vorunda-server"
[ -x "$server" ] || { echo "no update server in $native; build the native tree first"; exit 77; }
work=$(mktemp -d /tmp/vorunda-list-links.XXXXXX)
pid=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The two names the test clicks, as the encyclopedia holds them.
"$server" add --db "$work/store.db" --name "Adware.Win32.Sidebar" \
  sig8=1111111111111111111111111111111111111111 >/dev/null || exit 1
"$server" add --db "$work/store.db" --name "Riskware.Tool & Co" \
  sig8=2222222222222222222222222222222222222222 >/dev/null || exit 1

"$server" serve --db "$work/store.db" --address 127.0.0.1 --port 0 >"$work/server.log" 2>&1 &
pid=$!
port=""
for _ in $(seq 1 100); do
  line=$(grep -m1 '^listening on ' "$work/server.log") && { port=${line##*:}; break; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the update server did not start"; cat "$work/server.log"; exit 1; }

VORUNDA_ENCYCLOPEDIA_BASE="http://127.0.0.1:$port" \
VORUNDA_OPENED_LOG="Z:$(echo "$work/opened.txt" | tr / '\\')" \
  "$root/tests/wine/harness.sh" "$state" run "$test_exe" --gtest_filter='ResultsList.NameClick*' ||
  { echo "the list's test failed"; exit 1; }

python3 - "$work/opened.txt" <<'PY'
import html, sys, urllib.request
expected = {"Adware.Win32.Sidebar", "Riskware.Tool & Co"}
opened = [line for line in open(sys.argv[1], encoding="utf-8").read().splitlines() if line]
status = 0 if len(opened) == len(expected) else 1
if status:
    print("opened", len(opened), "addresses, expected", len(expected))
for address in opened:
    with urllib.request.urlopen(address, timeout=10) as reply:
        body = reply.read().decode("utf-8")
        found = [n for n in expected if '<h1 id="name">' + html.escape(n, quote=False) + "</h1>" in body]
        print(reply.status, address, "->", found[0] if found else "no expected name on the page")
        if reply.status != 200 or not found:
            status = 1
sys.exit(status)
PY
