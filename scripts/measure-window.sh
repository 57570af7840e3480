#!/usr/bin/env bash
# Measures the window program under Wine beside its yardsticks, side by side in one run,
# with one warm wineserver, one virtual display and one local update server:
#   1. start-up: from process start to the first paint of the main window (its header
#      picture on the screen), against a minimal Win32 program that opens an 800 x 575
#      window (its white paint on the screen), interleaved;
#   2. the scan: from the Start click to the results page in the window, against the
#      console scanner's whole run and its own phase times (--json), interleaved, the
#      order alternating from round to round.
# Screen pixels are polled with ImageMagick: start-up about 20 times a second, so good to
# about 0.05 s; the scan every half second (each poll costs CPU the scan would otherwise
# have), so good to about 0.5 s.
#
#   bash scripts/measure-window.sh [ROUNDS [OTHER.exe]]
# ROUNDS defaults to 3; build/win64 and build/native must be built. OTHER.exe, another
# build of Vorunda.exe (an earlier commit's, say), adds its scan to each round, so that
# two builds are compared in the same run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-3}
other=${2:-}
[ -z "$other" ] || [ -f "$other" ] || { echo "measure-window: $other is missing" >&2; exit 1; }
[ -z "$other" ] || other=$(cd "$(dirname "$other")" && pwd)/$(basename "$other")
win=$root/build/win64
state=$root/build/win64/measure-window
harness=$root/tests/wine/harness.sh
for f in "$win/app/Vorunda.exe" "$win/app/vorunda-scan.exe" "$win/tests/ui/minimal_window.exe" \
         "$root/build/native/server/vorunda-server"; do
  [ -e "$f" ] || { echo "measure-window: $f is missing; build win64 and native first" >&2; exit 1; }
done
work=$(mktemp -d /tmp/vorunda-measure-window.XXXXXX)
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  "$harness" "$state" stop
  "$harness" "$state" display-stop
  rm -rf "$work"
}
trap cleanup EXIT
"$harness" "$state" start
"$harness" "$state" display-start
export DISPLAY=":$(cat "$state/display")"
sleep 5  # the display-less desktop of the prefix's start-up goes away
read -r port server_pid < <(bash "$root/scripts/serve.sh" --background --db "$work/sig.db" \
  -- --stamp "$(sed -n 's/^LastUpdate=//p' "$root/data/config.utf8.ini")")

python3 - "$root" "$state" "$port" "$rounds" "$work" "$other" <<'PY'
import statistics, subprocess, sys, time
root, state, port, rounds, work, other = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5], sys.argv[6]
harness = root + "/tests/wine/harness.sh"
win = root + "/build/win64"

def rgb_of(picture, x, y):
    out = subprocess.run(["convert", picture, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return tuple(out[:3])

def screen(x, y):
    out = subprocess.run(["import", "-window", "root", "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "rgb:-"],
                         capture_output=True).stdout
    return tuple(out[:3])

def near(a, b):
    return len(a) == 3 and max(abs(p - q) for p, q in zip(a, b)) <= 12

# Each poll runs ImageMagick over the whole screen, which takes CPU time from what is
# measured; `pause` spaces the polls where the wait is long and a little less precision
# costs nothing.
def wait_pixel(x, y, colour, limit, pause=0.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if near(screen(x, y), colour):
            return time.monotonic()
        time.sleep(pause)
    raise SystemExit("measure-window: the pixel (%d,%d) never became %s" % (x, y, colour))

def click(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)

ox, oy = 112, 96  # the window's place on the 1024 x 768 display
header = rgb_of(root + "/data/main.jpg", 400, 30)
button_border = rgb_of(root + "/data/button.jpg", 1, 1)
cfg = dict(l.split("=", 1) for l in open(root + "/data/config.utf8.ini", encoding="utf-8").read().split("\n") if "=" in l)
nx, ny = ox + int(cfg["NextButton1X"]) + 1, oy + int(cfg["NextButton1Y"]) + 1
sx, sy = ox + int(cfg["StartButtonX"]) + 10, oy + int(cfg["StartButtonY"]) + 10
cx, cy = ox + int(cfg["CloseButtonX"]) + 10, oy + int(cfg["CloseButtonY"]) + 8

def start_program(args):
    return subprocess.Popen([harness, state, "run"] + args, cwd=work,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def black_screen():
    wait_pixel(ox + 400, oy + 30, (0, 0, 0), 30)

startup = {"Vorunda.exe": [], "minimal window": []}
scan = {"window: Start to results": [], "console: whole run": [], "console: scan phases": []}
if other:
    scan["other build: Start to results"] = []
def minimal_round():
    black_screen()
    t0 = time.monotonic()
    p = start_program([win + "/tests/ui/minimal_window.exe"])
    startup["minimal window"].append(wait_pixel(ox + 400, oy + 30, (255, 255, 255), 60) - t0)
    click(ox + 400, oy + 300)
    p.wait()

def window_round(program=win + "/app/Vorunda.exe", row="window: Start to results"):
    black_screen()
    t0 = time.monotonic()
    p = start_program([program, "-u=127.0.0.1:" + port])
    first_paint = wait_pixel(ox + 400, oy + 30, header, 60) - t0
    if program == win + "/app/Vorunda.exe":
        startup["Vorunda.exe"].append(first_paint)
    time.sleep(0.5)
    t0 = time.monotonic()
    click(sx, sy)
    scan[row].append(wait_pixel(nx, ny, button_border, 600, 0.5) - t0)
    click(cx, cy)
    p.wait()

def other_round():
    if other:
        window_round(other, "other build: Start to results")

def console_round():
    import json
    t0 = time.monotonic()
    subprocess.run([harness, state, "run", win + "/app/vorunda-scan.exe", "-u=127.0.0.1:" + port,
                    "--json", "report.json"], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    scan["console: whole run"].append(time.monotonic() - t0)
    times = json.load(open(work + "/report.json"))["times"]
    phases = [v for k, v in times.items() if k.endswith("Milliseconds")]
    scan["console: scan phases"].append(sum(phases) / 1000.0)

# Each round runs both sides; the order alternates, so that neither profits from caches
# the other warmed.
for n in range(rounds):
    for step in ([minimal_round, window_round, other_round, console_round] if n % 2 == 0 else
                 [console_round, other_round, window_round, minimal_round]):
        step()

def show(title, table, base):
    print(title)
    for name, values in table.items():
        m = statistics.median(values)
        print("  %-26s median %6.2f s   runs %s   ratio %.2f" %
              (name, m, " ".join("%.2f" % v for v in values), m / statistics.median(table[base])))
show("Start-up to the first paint (%d rounds, interleaved):" % rounds, startup, "minimal window")
show("The scan (%d rounds, interleaved):" % rounds, scan, "console: whole run")
PY
