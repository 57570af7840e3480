#!/usr/bin/env bash
# Measures a whole quick scan under Wine beside the floors of its phases, in one run:
#   traces      the bare CreateFileW / RegOpenKeyExW calls for the same records
#               (trace_phase_bench_win32, one round after each scan)
#   inventory   its own system calls (the phase is nothing else)
#   signatures  OpenSSL computing the same four digests over the same module files
#               (the native signatures_benchmark over copies of the files the scan hashed)
#   lookup      the one loopback exchange
# Runs ROUNDS scans (default 3) against a local update server on a clean prefix, prints
# each phase's median beside its floor and the ratio of the scan to the sum of floors.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rounds=${1:-3}
bash scripts/install-deps.sh || exit 1
bash scripts/build.sh win64 >/dev/null || exit 1
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DVORUNDA_TESTS=ON \
      -DVORUNDA_BENCHMARKS=ON >/dev/null
cmake --build "$root/build/bench" --target signatures_benchmark vorunda-server vorunda-sig \
      -j"$(nproc)" -- --no-print-directory -s >/dev/null || exit 1

harness="$root/tests/wine/harness.sh"
state="$root/build/win64/measure-wine"
. "$root/build/win64/tools.sh" || exit 1  # the tools CMake found
# Clean-up is armed before anything starts and stops only what this script started.
work="" server_pid="" wine_started=0
cleanup() {
  [ "$wine_started" -eq 1 ] && "$harness" "$state" stop
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  [ -n "${KEEP:-}" ] || [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT
work=$(mktemp -d /tmp/vorunda-measure.XXXXXX)
read -r port server_pid < <(VORUNDA_BUILD="$root/build/bench" bash scripts/serve.sh --background \
  --db "$work/signatures.db" 2>/dev/null) || { echo "measure: no server" >&2; exit 1; }
wine_started=1
"$harness" "$state" start || exit 1
container="Z:$(sed 's|/|\\|g' <<<"$root/data/traces.bin")"

for r in $(seq 1 "$rounds"); do
  mkdir -p "$work/scan$r"
  start=$(date +%s.%N)
  (cd "$work/scan$r" && "$harness" "$state" run "$root/build/win64/app/vorunda-scan.exe" -d \
     "-u=127.0.0.1:$port" --json report.json >/dev/null 2>&1)
  end=$(date +%s.%N)
  echo "$end - $start" | bc >"$work/scan$r/wall"
  "$harness" "$state" run "$root/build/win64/tests/scan/trace_phase_bench_win32.exe" "$container" 1 \
    >"$work/trace$r.txt" 2>&1
done

# The files the scan hashed, copied where the native benchmark reads them.
mkdir -p "$work/files"
"$VORUNDA_PYTHON" - "$work/scan1/request.txt" "$state/prefix" "$work/files" <<'PY'
import os, shutil, sys
document = open(sys.argv[1], "rb").read().decode("utf-16-le")
prefix, target = sys.argv[2], sys.argv[3]
for n, line in enumerate(l for l in document.split("\r\n") if l.startswith("path=")):
    path = line[5:]
    drive, rest = path[0].lower(), path[2:].replace("\\", "/")
    unix = rest if drive == "z" else os.path.join(prefix, "dosdevices", drive + ":") + rest
    real = os.path.realpath(unix)
    if not os.path.exists(real):  # letter case differs on the Linux side
        folder, name = os.path.split(real)
        matches = [f for f in os.listdir(folder) if f.lower() == name.lower()] if os.path.isdir(folder) else []
        if not matches:
            continue
        real = os.path.join(folder, matches[0])
    shutil.copy(real, os.path.join(target, "%03d-%s.dll" % (n, os.path.basename(real))))
PY
bench=$(find "$root/build/bench" -type f -name signatures_benchmark | head -n 1)
VORUNDA_BENCH_PE_DIRS="$work/files" "$bench" --benchmark_filter=OpenSsl --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_out="$work/openssl.json" \
  --benchmark_out_format=json >/dev/null 2>&1

"$VORUNDA_PYTHON" - "$work" "$rounds" <<'PY'
import json, re, statistics, sys, os
work, rounds = sys.argv[1], int(sys.argv[2])
def med(values): return statistics.median(values)
phase = {k: [] for k in ("trace", "inventory", "signature", "lookup")}
wall, floor_trace = [], []
for r in range(1, rounds + 1):
    times = json.load(open(os.path.join(work, "scan%d" % r, "report.json")))["times"]
    for k in phase: phase[k].append(times[k + "Milliseconds"] / 1000.0)
    wall.append(float(open(os.path.join(work, "scan%d" % r, "wall")).read()))
    text = open(os.path.join(work, "trace%d.txt" % r)).read()
    floor_trace.append(float(re.search(r"bare system calls median ([0-9.]+) s", text).group(1)))
bench = json.load(open(os.path.join(work, "openssl.json")))
cpu = [b["cpu_time"] for b in bench["benchmarks"] if b.get("aggregate_name") == "median"][0]
unit = [b["time_unit"] for b in bench["benchmarks"] if b.get("aggregate_name") == "median"][0]
floor_sig = cpu / {"ns": 1e9, "us": 1e6, "ms": 1e3, "s": 1}[unit]
files = len(os.listdir(os.path.join(work, "files")))
floors = {"trace": med(floor_trace), "inventory": med(phase["inventory"]),
          "signature": floor_sig, "lookup": med(phase["lookup"])}
print("%-11s %10s %10s" % ("phase", "scan (s)", "floor (s)"))
for k in phase:
    print("%-11s %10.3f %10.3f" % (k, med(phase[k]), floors[k]))
scan = sum(med(v) for v in phase.values())
total = sum(floors.values())
print("%-11s %10.3f %10.3f   ratio %.2f" % ("sum", scan, total, scan / total))
print("whole vorunda-scan.exe, start to exit (Wine start-up and version query included): %.2f s, "
      "ratio to the floors %.2f" % (med(wall), med(wall) / total))
print("(%d rounds; %d module files; inventory and lookup count as their own floors)" % (rounds, files))
PY
