#!/usr/bin/env bash
# Measures the window under Wine on a virtual display, each figure beside its yardstick,
# side by side in one run (ROUNDS rounds, default 3, alternating):
#   start to first paint   Vorunda.exe (settings, strings, the version query to a local
#                          server, skin, pictures, window) until the window's middle is
#                          painted, beside Wine's own notepad.exe until its middle is
#                          painted, read the same way from screenshots;
#   whole scan             Start clicked until the results page shows, beside the console
#                          scanner vorunda-scan.exe from start to exit on the same prefix
#                          against the same server;
#   one list paint         list_paint_bench.exe with 1,000 detections beside its own
#                          yardstick (the same rows drawn with plain GDI calls).
# The screen is polled every few tenths of a second, so the window's figures are good to
# about 0.2 s. Prints the medians.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
rounds=${1:-3}
bash scripts/install-deps.sh >/dev/null || exit 1
# Only what is measured: the server and signature tool natively, the programs for Windows.
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
  cmake --build "$root/build/native" --target vorunda-server vorunda-sig -j"$(nproc)" \
    -- --no-print-directory -s >/dev/null || exit 1
cmake -S "$root" -B "$root/build/win64" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVORUNDA_TESTS=ON >/dev/null &&
  cmake --build "$root/build/win64" --target Vorunda vorunda-scan vorunda-harmless list_paint_bench \
    -j"$(nproc)" -- --no-print-directory -s >/dev/null || exit 1

native="$root/build/native"
harmless="$root/build/win64/tools/harmless/vorunda-harmless.exe"
exe="$root/build/win64/app/Vorunda.exe"
state="$root/build/measure-window"
work=$(mktemp -d /tmp/vorunda-measure-window.XXXXXX)
status=0
. "$root/tests/e2e/e2e_lib.sh"
trap 'pl_cleanup; "$harness" "$state" stop; "$harness" "$state" display-stop; rm -rf "$work"' EXIT

"$harness" "$state" start || exit 1
"$harness" "$state" display-start || exit 1
export DISPLAY=":$(cat "$state/display")"
wait_headless_desktop || exit 1
pl_start_server --stamp "$(cfg LastUpdate)" || exit 1
title=$(text en-us scanner WindowTitle)

now() { date +%s.%N; }
# painted ID: true once the middle pixel of window ID is no longer the black root.
painted() {
  local X Y WIDTH HEIGHT SCREEN WINDOW colour
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
  colour=$(import -window root -crop "1x1+$((X + WIDTH / 2))+$((Y + HEIGHT / 2))" -depth 8 txt:- 2>/dev/null |
    sed -n '2s/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p')
  [ -n "$colour" ] && [ "$colour" != 000000 ]
}
# first_paint TITLE: seconds from the call until window TITLE is painted (started before).
first_paint() {
  local t0=$1 name=$2 id
  for _ in $(seq 1 600); do
    id=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -1)
    [ -n "$id" ] && painted "$id" && { echo "$(now) - $t0" | bc; return 0; }
    sleep 0.05
  done
  return 1
}
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for r in $(seq 1 "$rounds"); do
  # Start to first paint, Vorunda.exe and then notepad.exe.
  t0=$(now)
  launch "-u=127.0.0.1:$server_port"
  first_paint "$t0" "$title" >>"$work/vorunda-paint" || echo "measure: no window" >&2
  main=$(find_window "$title" 10)
  origin
  # The whole scan in the window: Start until the results page.
  click_control StartButton
  t0=$(now)
  wait_results 600 && echo "$(now) - $t0" | bc >>"$work/window-scan"
  close_window
  wait_exit 20 >/dev/null

  t0=$(now)
  (wine_run notepad.exe >/dev/null 2>&1 &)
  first_paint "$t0" "Untitled - Notepad" >>"$work/notepad-paint" || echo "measure: no notepad" >&2
  wine_run taskkill /f /im notepad.exe >/dev/null 2>&1

  t0=$(now)
  (cd "$work" && wine_run "$root/build/win64/app/vorunda-scan.exe" "-u=127.0.0.1:$server_port" >/dev/null 2>&1)
  echo "$(now) - $t0" | bc >>"$work/console-scan"
done

bench="$root/build/win64/tests/ui/list_paint_bench.exe"
echo "== list_paint_bench.exe 1000 $((rounds * 10))"
wine_run "$bench" 1000 $((rounds * 10)) 2>&1

printf '\n%-44s %10s %12s\n' "median of $rounds rounds, seconds" "Vorunda" "yardstick"
printf '%-44s %10s %12s\n' "start to first paint (yardstick: notepad)" \
  "$(median <"$work/vorunda-paint")" "$(median <"$work/notepad-paint")"
printf '%-44s %10s %12s\n' "whole scan (yardstick: vorunda-scan.exe)" \
  "$(median <"$work/window-scan")" "$(median <"$work/console-scan")"
