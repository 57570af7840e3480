#!/usr/bin/env bash
# The update server's load benchmark, built optimised (build/bench): the transport floor,
# the full lookup with SQLite and with PostgreSQL, and the scale-out over one and two
# server processes on one PostgreSQL database. Starts a throwaway PostgreSQL cluster for
# the run and stops it afterwards. Arguments go to the benchmark program.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh || exit 1

cluster="$root/build/bench/postgres"
trap 'bash "$root/tests/server/postgres_cluster.sh" stop "$cluster"' EXIT

cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DVORUNDA_TESTS=ON \
      -DVORUNDA_BENCHMARKS=ON >/dev/null
cmake --build "$root/build/bench" --target server_load_benchmark -j"$(nproc)" -- --no-print-directory -s

bash "$root/tests/server/postgres_cluster.sh" start "$cluster"
VORUNDA_TEST_POSTGRES="$cluster/url" "$root/build/bench/tests/server/server_load_benchmark" \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
