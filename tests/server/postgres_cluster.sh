#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the store tests.
#   postgres_cluster.sh start DIR   initdb in a new temporary folder, start the cluster on a
#                                   free loopback port, write the address of an empty
#                                   database to DIR/url and the folder to DIR/cluster
#   postgres_cluster.sh stop DIR    stop the cluster and remove both folders
# PostgreSQL refuses to run as root, so under root (as in CI) the cluster belongs to the
# unprivileged "postgres" user of Debian's package (or "nobody" without it); its folder
# lies under /tmp, which that user can reach wherever the build folder is.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?folder}

bindir=""
for candidate in /usr/lib/postgresql/*/bin; do
  [ -x "$candidate/initdb" ] && bindir=$candidate
done
if [ -z "$bindir" ]; then
  echo "postgres_cluster: no PostgreSQL server binaries under /usr/lib/postgresql (install postgresql-15)" >&2
  exit 1
fi

as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  owner=postgres
  id -u "$owner" >/dev/null 2>&1 || owner=nobody
  as_owner=(runuser -u "$owner" --)
fi

case "$action" in
  start)
    "$0" stop "$dir"
    mkdir -p "$dir"
    cluster=$(mktemp -d /tmp/vorunda-postgres.XXXXXX)
    echo "$cluster" >"$dir/cluster"
    if [ ${#as_owner[@]} -gt 0 ]; then chown "$owner" "$cluster"; fi
    "${as_owner[@]}" "$bindir/initdb" -D "$cluster/data" -U vorunda --auth=trust --locale=C -E UTF8 \
      >"$cluster/initdb.log" 2>&1 || { cat "$cluster/initdb.log" >&2; exit 1; }
    # A port that nothing listens on; pg_ctl fails if another process takes it first,
    # and the next candidate is tried.
    for attempt in $(seq 1 20); do
      port=$((20000 + RANDOM % 40000))
      if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then continue; fi
      if "${as_owner[@]}" "$bindir/pg_ctl" -D "$cluster/data" -l "$cluster/server.log" -w -t 60 \
           -o "-p $port -k $cluster -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
           start >/dev/null 2>&1; then
        "${as_owner[@]}" "$bindir/createdb" -h 127.0.0.1 -p "$port" -U vorunda vorunda_test
        echo "postgresql://vorunda@127.0.0.1:$port/vorunda_test" >"$dir/url"
        exit 0
      fi
    done
    echo "postgres_cluster: the cluster did not start; its log:" >&2
    tail -n 20 "$cluster/server.log" >&2 || true
    exit 1
    ;;
  stop)
    if [ -f "$dir/cluster" ]; then
      cluster=$(cat "$dir/cluster")
      case "$cluster" in
        /tmp/vorunda-postgres.*)
          if [ -f "$cluster/data/postmaster.pid" ]; then
            "${as_owner[@]}" "$bindir/pg_ctl" -D "$cluster/data" -m immediate -w stop >/dev/null 2>&1 || true
          fi
          rm -rf "$cluster"
          ;;
      esac
    fi
    rm -rf "$dir"
    ;;
  *)
    echo "postgres_cluster: unknown action $action (start, stop)" >&2
    exit 2
    ;;
esac
