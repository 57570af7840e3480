#!/usr/bin/env bash
# Measures a whole quick scan under Wine beside the floors of its phases, in one run:
#   traces      the bare CreateFileW / RegOpenKeyExW calls for the same records, one per
#               trace and view (trace_phase_bench_win32, one round after each scan, which
#               also times the trace phase by listing and per trace and counts their calls)
#   inventory   its own system calls (the phase is nothing else)
#   signatures  OpenSSL computing the same four digests over the same module files
#               (the native signatures_benchmark over copies of the files the scan hashed)
#   lookup      the one loopback exchange
# Runs ROUNDS rounds (default 3) of two scans against a local update server on a clean
# prefix, the default one (traces by listing) and one with --per-trace, and prints each
# phase's median for both beside its floor, the ratios, and the calls of the trace phase.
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
  mkdir -p "$work/pscan$r"
  start=$(date +%s.%N)
  (cd "$work/pscan$r" && "$harness" "$state" run "$root/build/win64/app/vorunda-scan.exe" -d \
     "-u=127.0.0.1:$port" --per-trace --json report.json >/dev/null 2>&1)
  end=$(date +%s.%N)
  echo "$end - $start" | bc >"$work/pscan$r/wall"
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
keys = ("trace", "inventory", "signature", "lookup")
def scans(name):
    phase, wall = {k: [] for k in keys}, []
    for r in range(1, rounds + 1):
        times = json.load(open(os.path.join(work, "%s%d" % (name, r), "report.json")))["times"]
        for k in keys: phase[k].append(times[k + "Milliseconds"] / 1000.0)
        wall.append(float(open(os.path.join(work, "%s%d" % (name, r), "wall")).read()))
    return phase, wall
phase, wall = scans("scan")
perphase, perwall = scans("pscan")
floor_trace, calls = [], []
for r in range(1, rounds + 1):
    text = open(os.path.join(work, "trace%d.txt" % r)).read()
    floor_trace.append(float(re.search(r"bare system calls median ([0-9.]+) s", text).group(1)))
    calls = [l for l in text.splitlines() if l.startswith("calls ") or l.startswith("records ")]
bench = json.load(open(os.path.join(work, "openssl.json")))
cpu = [b["cpu_time"] for b in bench["benchmarks"] if b.get("aggregate_name") == "median"][0]
unit = [b["time_unit"] for b in bench["benchmarks"] if b.get("aggregate_name") == "median"][0]
floor_sig = cpu / {"ns": 1e9, "us": 1e6, "ms": 1e3, "s": 1}[unit]
files = len(os.listdir(os.path.join(work, "files")))
floors = {"trace": med(floor_trace), "inventory": med(phase["inventory"]),
          "signature": floor_sig, "lookup": med(phase["lookup"])}
print("%-11s %12s %15s %10s" % ("phase", "listing (s)", "per-trace (s)", "floor (s)"))
for k in keys:
    print("%-11s %12.3f %15.3f %10.3f" % (k, med(phase[k]), med(perphase[k]), floors[k]))
scan = sum(med(v) for v in phase.values())
perscan = sum(med(v) for v in perphase.values())
total = sum(floors.values())
print("%-11s %12.3f %15.3f %10.3f   ratio to the floors %.2f (listing), %.2f (per trace)"
      % ("sum", scan, perscan, total, scan / total, perscan / total))
print("trace phase by listing / per trace: %.3f" % (med(phase["trace"]) / med(perphase["trace"])))
print("whole vorunda-scan.exe, start to exit (Wine start-up and version query included): "
      "%.2f s by listing, %.2f s per trace, ratio %.2f" % (med(wall), med(perwall), med(wall) / med(perwall)))
print("(%d rounds; %d module files; inventory and lookup count as their own floors; the floor of"
      " the traces is one open per trace and view)" % (rounds, files))
print("trace_phase_bench_win32, last round:")
for line in calls: print("  " + line)
PY
