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
. "$root/tests/e2e/e2e_lib.sh"
e2e_arguments window "$@"
trap e2e_finish EXIT
e2e_start_display

title=$(text en-us scanner WindowTitle)
update_title=$(text en-us update Title)
last_update=$(cfg LastUpdate)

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
# start_drawn: true once the start page shows Start (the window takes clicks then).
start_drawn() { origin && wait_picture 10 start $((start_x - 3)) $((start_y - 3)) button.jpg 1 1; }
# window_at X Y: the main window's origin is (X, Y).
window_at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  [ "$X $Y" = "$1 $2" ]
}

# 1. No server.
check_no_server en-us

# 2. A newer build on the server.
pl_start_server --stamp 260101-120000 || abort "the update server did not start"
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
pl_stop_server

# The scans: the server knows the harmless program, which runs, and one trace is planted
# (a registry key under HKEY_CURRENT_USER from the shipped list).
pl_start_server --stamp "$last_update" || abort "the update server did not start"
pl_read_traces && pl_plant_key || abort "could not plant the registry key"
pl_start_harmless 600 || fail "the harmless program did not start"

# 3. The start page.
launch "-u=127.0.0.1:$server_port"
if ! main=$(find_window "$title" 30); then
  fail "no main window titled '$title'"
  exit 1
fi
start_drawn || fail "the start page did not show Start within 10 s"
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

# A drag on the background (the header band) moves the window. The pauses inside the
# drag are its pace (a hand moves the pointer while the button is down), not waits.
xdotool mousemove $((ox + 400)) $((oy + 30)) mousedown 1 mousemove $((ox + 440)) $((oy + 60)) \
  sleep 0.2 mousemove $((ox + 460)) $((oy + 70)) sleep 0.3 mouseup 1
if ! wait_for 5 window_at $((ox + 60)) $((oy + 40)); then
  eval "$(xdotool getwindowgeometry --shell "$main")"
  fail "a drag by 60,40 moved the window from $ox,$oy to $X,$Y"
fi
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
wait_link "http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0&t=help&l=en-us&refer=vorunda" ||
  fail "the help button opened '$(last_link)'"

# 4. The scan.
click "$start_x" "$start_y"
shot scan1
same scan1 "$start_x" "$start_low_y" main.jpg "$start_x" "$start_low_y" "Start hidden during the scan"
same scan1 "$bar_x" "$bar_y" empty_indicator.jpg 719 10 "the bar's empty end"
# traces_moved: a new screenshot scan2 whose traces counter differs from scan1's.
traces_moved() {
  shot scan2
  python3 "$pixels" differs "$work/scan1.png" "$work/scan2.png" \
    $((ox + $(cfg MalwareTracesScannedX))) $((oy + $(cfg MalwareTracesScannedY))) \
    "$(cfg MalwareTracesScannedWidth)" "$(cfg MalwareTracesScannedHeight)" >"$work/why"
}
wait_for 30 traces_moved || fail "the traces counter did not move: $(cat "$work/why")"
if wait_results 240; then
  cp "$work/results.png" "$work/infected.png"
  same infected "$warn_x" "$warn_y" warning_panel.jpg 3 3 "the warning panel"
  same infected "$info_x" "$info_y" info_panel.jpg 20 20 "the information panel"
  same infected "$buy_x" "$buy_y" red_button.jpg 4 4 "the order button"
  click "$buy_x" "$buy_y"
  wait_link "http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0&l=en-us&t=order_infected&refer=vorunda" ||
    fail "the order button opened '$(last_link)' after a scan with findings"
else
  fail "no results page within 240 s"
fi
close_window
code=$(wait_exit 20)
[ "$code" = 0 ] || fail "closing the results page gave exit code $code, expected 0"

# 5. A clean scan: the harmless program stopped, the trace removed.
pl_stop_harmless
pl_unplant || fail "the planted traces could not be removed"
launch "-u=127.0.0.1:$server_port"
if main=$(find_window "$title" 30); then
  start_drawn || fail "the start page did not show Start within 10 s"
  click "$start_x" "$start_y"
  if wait_results 240; then
    cp "$work/results.png" "$work/clean.png"
    same clean "$warn_x" "$warn_y" main.jpg "$warn_x" "$warn_y" "no warning panel after a clean scan"
    same clean "$info_x" "$info_y" info_panel.jpg 20 20 "the information panel of a clean scan"
    click "$buy_x" "$buy_y"
    wait_link "http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0&l=en-us&t=order_clean&refer=vorunda" ||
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
  start_drawn || fail "the start page did not show Start within 10 s"
  click "$start_x" "$start_y"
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
