#!/usr/bin/env bash
# Builds the native benchmarks optimised (build/bench, Release) and runs them. Each one
# measures our code and its yardstick side by side in the same run, repeated and
# interleaved, and reports medians. Arguments are passed to every benchmark program
# (for example --benchmark_filter=Md5).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh || exit 1

# One benchmark target a line.
benchmarks=(
  digests_benchmark
  signatures_benchmark
)

common=(--benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
        --benchmark_min_time=0.2 --benchmark_report_aggregates_only=true)

cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DVORUNDA_TESTS=ON \
      -DVORUNDA_BENCHMARKS=ON >/dev/null
cmake --build "$root/build/bench" --target "${benchmarks[@]}" -j"$(nproc)" -- --no-print-directory -s

program() {
  find "$root/build/bench" -type f -name "$1" -perm -u+x | head -n 1
}

for name in "${benchmarks[@]}"; do
  echo "== $name"
  "$(program "$name")" "${common[@]}" "$@"
done

# SHA-1 once more with OpenSSL's use of the SHA extensions masked, so that our portable
# path also meets OpenSSL's best code without them.
echo "== digests_benchmark, OpenSSL without the SHA extensions (OPENSSL_ia32cap)"
OPENSSL_ia32cap=":~0x20000000" "$(program digests_benchmark)" "${common[@]}" \
  --benchmark_filter='Sha1(OursPortable|OpenSsl)' "$@"
