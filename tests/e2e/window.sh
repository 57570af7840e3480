#!/usr/bin/env bash
# The real Vorunda.exe under Wine on a virtual display against the real update server, in
# a Wine prefix of its own, driven as a user drives it (xdotool clicks and keys at the
# places CONFIG gives) and checked in screenshots against the shipped pictures. What
# ShellExecuteW opens is recorded: the prefix's browser launcher runs a recorder script.
#
#   window.sh ROOT NATIVE_BUILD VORUNDA_EXE HARMLESS_EXE STATE
#
# 1. no server: the connection prompt comes before any window; No exits 0;
# 2. a newer server stamp: the update prompt; Yes opens the download link and exits 0;
# 3. the start page: titled WindowTitle, 800 x 575, centred, pictures at their places; a
#    drag moves it; the terms box hides and returns Start; help link;
# 4. a scan with the harmless program running and a planted trace: the counters move, the
#    results page with the warning panel, the order link for an infected PC, close: 0;
# 5. a clean scan: no warning panel, the clean order link;
# 6. close during the scan ends the program with 0 while the scan thread runs.
# The screenshots are left in STATE/screens.
set -u
root=$1
native=$2
exe=$3
harmless=$4
state=$(realpath -m "$5")
harness="$root/tests/wine/harness.sh"
pixels="$root/tests/e2e/screen_pixels.py"
data="$root/data"
work=$(mktemp -d /tmp/vorunda-window.XXXXXX)
status=0
pids=()
server_pid=""

fail() { echo "FAIL: $*"; status=1; }
wine_run() { "$harness" "$state" run "$@"; }

cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "${planted_key:-}" ] && wine_run reg delete "HKCU\\$planted_key" /f >/dev/null 2>&1
  wine_run reg delete 'HKCU\Software\Wine\WineBrowser' /v Browsers /f >/dev/null 2>&1
  "$harness" "$state" stop
  "$harness" "$state" display-stop
  # The screenshots stay beside the prefix for a look after the run.
  mkdir -p "$state/screens" && cp "$work"/*.png "$state/screens/" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

"$harness" "$state" start || exit 1
"$harness" "$state" display-start || exit 1
export DISPLAY=":$(cat "$state/display")"

# The harness's start-up runs wineboot without a display; the desktop process it leaves
# behind for a few seconds would take the program's windows onto a desktop that no X
# display shows. Wait until it has gone, so that the first window starts a desktop on the
# virtual display.
headless_desktop() {
  local p
  for p in $(pgrep -f 'explorer.exe /desktop'); do
    tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$state/prefix" &&
      ! tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -q '^DISPLAY=' && return 0
  done
  return 1
}
for _ in $(seq 1 300); do headless_desktop || break; sleep 0.1; done
headless_desktop && { echo "window: the prefix's desktop runs without a display"; exit 1; }

# Every address the browser launcher is asked to open goes into links.txt.
printf '#!/bin/sh\nprintf "%%s\\n" "$@" >>"%s/links.txt"\n' "$work" >"$work/browser"
chmod +x "$work/browser"
: >"$work/links.txt"
wine_run reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser" /f >/dev/null 2>&1 ||
  { echo "window: could not point the browser launcher at the recorder"; exit 1; }

# The skin's places, from CONFIG's readable source.
cfg() { sed -n "s/^$1=//p" "$data/config.utf8.ini" | tr -d '\r'; }
title=$(sed -n 's/^WindowTitle=//p' "$data/strings_en_us.utf8.ini")
connection_title=$(sed -n '/^\[connection\]/,/^\[/s/^Title=//p' "$data/strings_en_us.utf8.ini")
update_title=$(sed -n '/^\[update\]/,/^\[/s/^Title=//p' "$data/strings_en_us.utf8.ini")
last_update=$(cfg LastUpdate)

start_server() {  # start_server STAMP
  read -r server_port server_pid < <(VORUNDA_BUILD="$native" bash "$root/scripts/serve.sh" \
    --background --db "$work/signatures.db" --harmless "$harmless" -- --stamp "$1")
  [ -n "${server_pid:-}" ] || { echo "window: the update server did not start"; exit 1; }
}
stop_server() { kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null; server_pid=""; }

# launch ARGS...: Vorunda.exe in the background, its exit code in $work/code when it ends.
launch() {
  rm -f "$work/code"
  (cd "$work" && wine_run "$exe" "$@" >/dev/null 2>&1; echo $? >"$work/code") &
}
# wait_exit SECONDS: the exit code, or "none" when the program still runs.
wait_exit() {
  for _ in $(seq 1 $(($1 * 10))); do
    [ -s "$work/code" ] && { cat "$work/code"; return; }
    sleep 0.1
  done
  echo none
}
# find_window NAME SECONDS: the X window titled exactly NAME.
find_window() {
  local w
  for _ in $(seq 1 $(($2 * 10))); do
    w=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# answer WINDOW KEY: a key pressed in a message box (the focus follows the pointer).
answer() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.3
  xdotool key "$2"
}
# The main window's origin on the screen, into ox and oy.
origin() {
  eval "$(xdotool getwindowgeometry --shell "$main")"
  ox=$X oy=$Y
}
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; sleep 0.4; }
shot() { import -window root "$work/$1.png"; }
# same SHOT X Y PICTURE PX PY WHAT: the window's pixel (X, Y) is the picture's (PX, PY).
same() {
  python3 "$pixels" same "$work/$1.png" $((ox + $2)) $((oy + $3)) "$data/$4" "$5" "$6" >"$work/why" ||
    fail "$7: $(cat "$work/why")"
}
close_window() { click $(($(cfg CloseButtonX) + 10)) $(($(cfg CloseButtonY) + 8)); }
last_link() { tail -n 1 "$work/links.txt"; }

start_x=$(($(cfg StartButtonX) + 4)) start_y=$(($(cfg StartButtonY) + 4))
# Points where a picture differs plainly from the white page: button borders, the bar's
# end, the information icon. The bar covers the top of Start's place, so Start is also
# checked below it.
start_low_y=$(($(cfg StartButtonY) + 27))
box_x=$(($(cfg LicenseAgreementCheckBoxX) + 6)) box_y=$(($(cfg LicenseAgreementCheckBoxY) + 6))
next_x=$(($(cfg NextButton1X) + 1)) next_y=$(($(cfg NextButton1Y) + 1))
buy_x=$(($(cfg BuyNowButtonX) + 4)) buy_y=$(($(cfg BuyNowButtonY) + 4))
warn_x=$(($(cfg WarningImageX) + 3)) warn_y=$(($(cfg WarningImageY) + 3))
info_x=$(($(cfg InfoBoxX) + 20)) info_y=$(($(cfg InfoBoxY) + 20))
bar_x=$(($(cfg IndicatorImageX) + 719)) bar_y=$(($(cfg IndicatorImageY) + 10))
help_x=$(($(cfg HelpButtonX) + 8)) help_y=$(($(cfg HelpButtonY) + 8))

# wait_results SECONDS: true once the results page shows (NextButton1's picture).
wait_results() {
  for _ in $(seq 1 "$1"); do
    shot results
    python3 "$pixels" same "$work/results.png" $((ox + next_x)) $((oy + next_y)) \
      "$data/button.jpg" 1 1 >/dev/null && return 0
    sleep 1
  done
  return 1
}

# 1. No server.
launch "-u=127.0.0.1:9"
if prompt=$(find_window "$connection_title" 60); then
  xdotool search --name "^$title\$" >/dev/null 2>&1 && fail "a main window exists before the connection prompt"
  answer "$prompt" n
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "declining the connection prompt gave exit code $code, expected 0"
else
  fail "no connection prompt without a server"
  wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1
fi

# 2. A newer build on the server.
start_server 260101-120000
launch "-u=127.0.0.1:$server_port"
if prompt=$(find_window "$update_title" 30); then
  answer "$prompt" y
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "the update prompt's Yes gave exit code $code, expected 0"
  [ "$(last_link)" = "http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0&t=download_rz3mesa&l=en-us&refer=vorunda" ] ||
    fail "the update prompt opened '$(last_link)'"
else
  fail "no update prompt for a newer server stamp"
  wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1
fi
stop_server

# The scans: the server knows the harmless program, which runs, and one trace is planted
# (a registry key under HKEY_CURRENT_USER from the shipped list).
start_server "$last_update"
python3 "$root/tools/traces/generate_trace_list.py" "$work/records.txt"
key_record=$(tr -d '\r' <"$work/records.txt" | grep -m1 -E '^7\|[^|]+\|HKEY_CURRENT_USER\|\\[^|]+[^\\|]\|$')
IFS='|' read -r _ _ _ key_path _ <<<"$key_record"
key_path=${key_path#\\}
if ! wine_run reg query "HKCU\\$key_path" >/dev/null 2>&1; then
  wine_run reg add "HKCU\\$key_path" /f >/dev/null 2>&1 && planted_key=$key_path
fi
wine_run "$harmless" 600 >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do pgrep -f 'vorunda-harmless.exe 600' >/dev/null && break; sleep 0.2; done
sleep 2

# 3. The start page.
launch "-u=127.0.0.1:$server_port"
if ! main=$(find_window "$title" 30); then
  fail "no main window titled '$title'"
  exit 1
fi
sleep 1
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$WIDTH x $HEIGHT" = "800 x 575" ] || fail "the main window is $WIDTH x $HEIGHT"
root_size=$(xdotool getdisplaygeometry)
[ "$X $Y" = "$(( (${root_size% *} - 800) / 2 )) $(( (${root_size#* } - 575) / 2 ))" ] ||
  fail "the main window is at $X,$Y on a $root_size display, not centred"
origin
shot start
same start $(($(cfg CloseButtonX) + 14)) $(($(cfg CloseButtonY) + 8)) main.jpg \
  $(($(cfg CloseButtonX) + 14)) $(($(cfg CloseButtonY) + 8)) "the close mark"
same start $(cfg ProcessesScannedX) $(cfg ProcessesScannedY) panel.jpg 0 0 "the processes panel"
same start $(cfg ObjectsDetectedX) $(cfg ObjectsDetectedY) panel.jpg 0 0 "the objects panel"
same start $((start_x - 3)) $((start_y - 3)) button.jpg 1 1 "the Start button"
same start "$box_x" "$box_y" checked_checkbox.jpg 6 6 "the ticked terms box"
same start "$help_x" "$help_y" help.jpg 8 8 "the help button"

# A drag on the background (the header band) moves the window; drag it back.
xdotool mousemove $((ox + 400)) $((oy + 30)) mousedown 1 mousemove $((ox + 440)) $((oy + 60)) \
  sleep 0.2 mousemove $((ox + 460)) $((oy + 70)) sleep 0.3 mouseup 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$X $Y" = "$((ox + 60)) $((oy + 40))" ] || fail "a drag by 60,40 moved the window from $ox,$oy to $X,$Y"
origin

# The terms box: untick hides Start, tick brings it back.
click "$box_x" "$box_y"
shot unticked
same unticked $((start_x - 3)) $((start_y - 3)) main.jpg $((start_x - 3)) $((start_y - 3)) "Start hidden after unticking"
same unticked "$box_x" "$box_y" unchecked_checkbox.jpg 6 6 "the unticked box"
click "$start_x" "$start_y"  # where Start was: nothing may start
click "$box_x" "$box_y"
shot ticked
same ticked $((start_x - 3)) $((start_y - 3)) button.jpg 1 1 "Start back after ticking"
same ticked "$box_x" "$box_y" checked_checkbox.jpg 6 6 "the ticked box again"

click "$help_x" "$help_y"
sleep 1
[ "$(last_link)" = "http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0&t=help&l=en-us&refer=vorunda" ] ||
  fail "the help button opened '$(last_link)'"

# 4. The scan.
click "$start_x" "$start_y"
sleep 1
shot scan1
same scan1 "$start_x" "$start_low_y" main.jpg "$start_x" "$start_low_y" "Start hidden during the scan"
same scan1 "$bar_x" "$bar_y" empty_indicator.jpg 719 10 "the bar's empty end"
sleep 1.5
shot scan2
python3 "$pixels" differs "$work/scan1.png" "$work/scan2.png" \
  $((ox + $(cfg MalwareTracesScannedX))) $((oy + $(cfg MalwareTracesScannedY))) \
  "$(cfg MalwareTracesScannedWidth)" "$(cfg MalwareTracesScannedHeight)" >"$work/why" ||
  fail "the traces counter did not move: $(cat "$work/why")"
if wait_results 240; then
  cp "$work/results.png" "$work/infected.png"
  same infected "$warn_x" "$warn_y" warning_panel.jpg 3 3 "the warning panel"
  same infected "$info_x" "$info_y" info_panel.jpg 20 20 "the information panel"
  same infected "$buy_x" "$buy_y" red_button.jpg 4 4 "the order button"
  click "$buy_x" "$buy_y"
  sleep 1
  [ "$(last_link)" = "http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0&l=en-us&t=order_infected&refer=vorunda" ] ||
    fail "the order button opened '$(last_link)' after a scan with findings"
else
  fail "no results page within 240 s"
fi
close_window
code=$(wait_exit 20)
[ "$code" = 0 ] || fail "closing the results page gave exit code $code, expected 0"

# 5. A clean scan: the harmless program stopped, the trace removed.
kill "${pids[0]}" 2>/dev/null
wine_run taskkill /f /im vorunda-harmless.exe >/dev/null 2>&1
[ -n "${planted_key:-}" ] && wine_run reg delete "HKCU\\$planted_key" /f >/dev/null 2>&1 && planted_key=""
sleep 1
launch "-u=127.0.0.1:$server_port"
if main=$(find_window "$title" 30); then
  sleep 1
  origin
  click "$start_x" "$start_y"
  if wait_results 240; then
    cp "$work/results.png" "$work/clean.png"
    same clean "$warn_x" "$warn_y" main.jpg "$warn_x" "$warn_y" "no warning panel after a clean scan"
    same clean "$info_x" "$info_y" info_panel.jpg 20 20 "the information panel of a clean scan"
    click "$buy_x" "$buy_y"
    sleep 1
    [ "$(last_link)" = "http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0&l=en-us&t=order_clean&refer=vorunda" ] ||
      fail "the order button opened '$(last_link)' after a clean scan"
  else
    fail "no results page of the clean scan within 240 s"
  fi
  close_window
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "closing after the clean scan gave exit code $code, expected 0"
else
  fail "no main window for the clean scan"
fi

# 6. Close during the scan: the program ends at once with 0, the thread still running.
launch "-u=127.0.0.1:$server_port"
if main=$(find_window "$title" 30); then
  sleep 1
  origin
  click "$start_x" "$start_y"
  sleep 1
  shot closing
  same closing "$bar_x" "$bar_y" empty_indicator.jpg 719 10 "the scan running when closed"
  close_window
  code=$(wait_exit 10)
  [ "$code" = 0 ] || fail "closing during the scan gave exit code $code, expected 0 within 10 s"
else
  fail "no main window for the close during the scan"
fi

[ $status -eq 0 ] && echo "window: all checks passed"
exit $status
