#!/usr/bin/env bash
# Starts the update server on loopback with its signature store, seeded with the
# demonstration set and the signatures of the harmless test program.
#
#   scripts/serve.sh [--port N] [--db FILE] [--harmless EXE] [--background] [-- SERVE OPTIONS]
#
# --port        port to listen on (default 0: a free port, printed)
# --db          the store (default build/serve/signatures.db; created on first start)
# --harmless    the harmless test program whose signatures are added (default
#               build/win64/tools/harmless/vorunda-harmless.exe, when it has been built)
# --background  start the server, wait until it listens, print "PORT PID" and return;
#               stop it later with: kill PID
# Anything after -- goes to "vorunda-server serve" (for example --stamp or --page).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=0
db="$root/build/serve/signatures.db"
harmless="$root/build/win64/tools/harmless/vorunda-harmless.exe"
background=0
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --db) db=$2; shift 2 ;;
    --harmless) harmless=$2; shift 2 ;;
    --background) background=1; shift ;;
    --) shift; extra=("$@"); break ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "serve.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
  esac
done

build="${VORUNDA_BUILD:-$root/build/native}"  # the build folder with the server and the signature tool
if [ ! -x "$build/server/vorunda-server" ] || [ ! -x "$build/tools/sig/vorunda-sig" ]; then
  bash "$root/scripts/install-deps.sh" >&2 || exit 1
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target vorunda-server vorunda-sig -j"$(nproc)" -- --no-print-directory -s >&2
fi
server="$build/server/vorunda-server"
mkdir -p "$(dirname "$db")"

# The harmless program's four signatures, computed by the scan's own code; adding them
# again to a store that has them changes nothing.
if [ -f "$harmless" ]; then
  "$build/tools/sig/vorunda-sig" --tsv "$harmless" |
    "$server" import --db "$db" --name "Test.Win32.HarmlessSample" \
      --description "The project's harmless test program, known to the server so that the end-to-end tests see a detection." - >&2
else
  echo "serve.sh: $harmless not built; the store has the demonstration set only" >&2
fi

if [ "$background" -eq 0 ]; then
  exec "$server" serve --db "$db" --address 127.0.0.1 --port "$port" "${extra[@]}"
fi

log=$(mktemp)
"$server" serve --db "$db" --address 127.0.0.1 --port "$port" "${extra[@]}" >"$log" 2>&1 &
pid=$!
for _ in $(seq 1 100); do
  if line=$(grep -m1 '^listening on ' "$log"); then
    rm -f "$log"
    echo "${line##*:} $pid"
    exit 0
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
  fi
  sleep 0.1
done
echo "serve.sh: the server did not start listening" >&2
kill "$pid"
rm -f "$log"
exit 1
