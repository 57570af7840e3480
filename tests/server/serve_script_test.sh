#!/usr/bin/env bash
# scripts/serve.sh in the background: it prints the free port it listens on and the
# server's process id, the version query answers, and the given program's signatures are
# in the store (its encyclopedia page lists them).
set -uo pipefail
root=$1
export VORUNDA_BUILD=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample="$VORUNDA_BUILD/tools/sig/vorunda-sig"  # any file stands in for the harmless program

out=$(bash "$root/scripts/serve.sh" --background --db "$work/s.db" --harmless "$sample" -- --stamp 261231-235959) || {
  echo "FAIL: serve.sh did not start the server"; exit 1; }
port=${out% *}
pid=${out#* }
trap 'kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
# The body of GET TARGET, over bash's own TCP redirection (no client program needed).
get() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET %s HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n' "$1" >&3
  timeout 10 cat <&3 | sed '1,/^\r$/d'
  exec 3<&-
}
fail=0
version=$(get /nimora/version/)
[ "$version" = "261231-235959" ] || { echo "FAIL: version reply '$version'"; fail=1; }
sig2=$("$VORUNDA_BUILD/tools/sig/vorunda-sig" --tsv "$sample" | cut -f2)
page=$(get "/en/malware/?Test.Win32.HarmlessSample")
case "$page" in
  *"<code>$sig2</code>"*) ;;
  *) echo "FAIL: the sample's sig2 $sig2 is not on its encyclopedia page"; fail=1 ;;
esac
kill "$pid"
wait "$pid" 2>/dev/null
[ $fail -eq 0 ] && echo "serve.sh: port $port, version and seeded signatures as expected"
exit $fail
