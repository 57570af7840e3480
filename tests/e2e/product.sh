#!/usr/bin/env bash
# The whole product as a user meets it: the real Vorunda.exe under Wine on a virtual
# display against the real update server, in a Wine prefix of its own with three traces of
# the shipped list planted and the harmless test program running. Every page in order,
# clicked at the places CONFIG gives: terms box, licence, help and home links, Start, the
# scan page, the results page, the plus box, the name link, the order button, Save log
# with the real dialog, Exit, Back, Exit, a radio label, Next.
#
#   product.sh ROOT NATIVE_BUILD VORUNDA_EXE HARMLESS_EXE STATE [TOUR_FOLDER]
#
# Runs: English choosing the rescan reminder, German choosing the deep scan (two pages),
# French choosing protection; then in German no server (prompt, No) and a newer server
# stamp (update prompt, Yes). For each: the opened addresses are exactly the expected
# ones in order and each answers from our server, the saved log is the expected text, the
# reminder's work item exists, the exit code is 0 and no process of the prefix is left.
# With TOUR_FOLDER (the run command's tour) only the English run is made, with the same
# checks; a screenshot of each step goes to TOUR_FOLDER/tour/NN-name.png and the saved log
# to TOUR_FOLDER/scan.log.
set -u
root=$1
. "$root/tests/e2e/e2e_lib.sh"
e2e_arguments product "$@"
tour_folder=${6:-}
shots=${tour_folder:+$tour_folder/tour}
[ -n "$shots" ] && { mkdir -p "$shots" && rm -f "$shots"/*.png; }
trap e2e_finish EXIT
e2e_start_display
pl_plant_traces || abort "could not plant the traces"
pl_start_server --stamp "$(cfg LastUpdate)" || abort "the update server did not start"
pl_start_harmless 1200 || fail "the harmless program did not start"
windows_folder=$(wine_run winepath -u 'C:\windows' | tr -d '\r\n')
reminder_job="$windows_folder/tasks/$(text en-us scanner WindowTitle).job"
rm -f "$reminder_job"

# step NAME [now]: a screenshot of the English run's step, numbered in order, when asked
# for; taken once the screen has settled, or at once with "now" (the scan page's counters
# never stand still).
step_number=0
step() {
  [ -n "$shots" ] && [ "$lang" = en-us ] || return 0
  step_number=$((step_number + 1))
  local record
  record="$shots/$(printf %02d "$step_number")-$1.png"
  if [ "${2:-}" = now ]; then
    import -window root "$record"
  elif settled step; then
    cp "$work/step.png" "$record"
  else
    fail "the screen did not settle for the tour's step $1 within 20 s"
  fi
}

# The shipped list's row geometry: 16-pixel rows below a 20-pixel header, the client one
# pixel inside the list's frame; the plus box sits in the second row of a block.
list_x=$(($(cfg ResultsListViewX) + 1)) list_y=$(($(cfg ResultsListViewY) + 20))

# tour LANG CHOICE LAST_UPDATE: one run through every page, leaving by exit choice CHOICE.
tour() {
  lang=$1
  local choice=$2 last_update=$3 short=${1%%-*} base kind name first code
  base="http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0"
  clear_links
  : >"$work/expected.txt"
  expect() { printf '%s\n' "$1" >>"$work/expected.txt"; }
  # expect_link ADDRESS: expected next, and waited for as the last address opened.
  expect_link() {
    expect "$1"
    wait_link "$1" 20 || fail "$lang: '$1' was not opened within 20 s (last: '$(last_link)')"
  }

  launch "-l=$lang" "-u=127.0.0.1:$server_port"
  if ! main=$(find_window "$(text "$lang" scanner WindowTitle)" 60); then
    fail "$lang: no main window"
    return
  fi
  origin
  shot start
  if ! wait_picture 10 start $(($(cfg StartButtonX) + 1)) $(($(cfg StartButtonY) + 1)) button.jpg 1 1; then
    fail "$lang: the start page did not show Start within 10 s"
    wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1
    return
  fi
  step start

  # The start page: the terms box off (Start goes) and on again, the chrome's links.
  click_control LicenseAgreementCheckBox CheckBoxWidth CheckBoxHeight
  shot unticked
  same unticked $(($(cfg StartButtonX) + 1)) $(($(cfg StartButtonY) + 1)) main.jpg \
    $(($(cfg StartButtonX) + 1)) $(($(cfg StartButtonY) + 1)) "$lang: Start hidden with the box unticked"
  step terms-unticked
  click_control LicenseAgreementCheckBox CheckBoxWidth CheckBoxHeight
  shot ticked
  same ticked $(($(cfg StartButtonX) + 1)) $(($(cfg StartButtonY) + 1)) button.jpg 1 1 \
    "$lang: Start back with the box ticked"
  step terms-ticked
  click_control LicenseAgreementLink
  expect_link "$base&t=license&l=$lang&refer=vorunda"
  click_control HelpButton
  expect_link "$base&t=help&l=$lang&refer=vorunda"
  click_control WebsiteURLBox
  expect_link "$base&t=home&l=$lang&refer=vorunda"

  # The scan page (Start gives way to it), then the results page.
  click_control StartButton
  shot scan
  same scan $(($(cfg StartButtonX) + 4)) $(($(cfg StartButtonY) + 27)) main.jpg \
    $(($(cfg StartButtonX) + 4)) $(($(cfg StartButtonY) + 27)) "$lang: Start hidden once the scan runs"
  same scan $(($(cfg IndicatorImageX) + 719)) $(($(cfg IndicatorImageY) + 10)) empty_indicator.jpg 719 10 \
    "$lang: the scan page's bar"
  step scan now
  if ! wait_results 300; then
    fail "$lang: no results page within 300 s"
    wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1
    return
  fi
  same results $(($(cfg BuyNowButtonX) + 4)) $(($(cfg BuyNowButtonY) + 4)) red_button.jpg 4 4 \
    "$lang: the order button on the results page"
  # The list is filled as the page shows: the plus box is compared against a screen that
  # has stopped changing.
  settled collapsed || fail "$lang: the results page did not settle within 20 s"
  step results

  # The first detection's plus box opens its locations; a name opens the encyclopedia.
  click $((list_x + 14)) $((list_y + 16 + 8))
  # expanded: a new screenshot in which the rows below the first block differ.
  expanded() {
    shot expanded
    python3 "$pixels" differs "$work/collapsed.png" "$work/expanded.png" $((ox + list_x)) \
      $((oy + list_y + 16)) 300 48 >"$work/why"
  }
  wait_for 10 expanded || fail "$lang: the plus box opened nothing: $(cat "$work/why")"
  step expanded
  click $((list_x + 12)) $((list_y + harmless_row * 16 + 8))
  expect_link "http://127.0.0.1:$server_port/$short/malware/?Test.Win32.HarmlessSample"
  click_control BuyNowButton
  expect_link "$base&l=$lang&t=order_infected&refer=vorunda"

  # Save log: the real dialog, a file name typed in, the written file opened.
  local log_unix="$work/tour-$lang.log" log_win dialog
  log_win=$(wine_run winepath -w "$log_unix" | tr -d '\r\n')
  click_control SaveLogButton
  if dialog=$(find_window "$(text "$lang" log Title | sed 's/%s.*//').*" 20); then
    step save-dialog
    answer "$dialog" End shift+Home
    xdotool type --delay 30 "$log_win"
    xdotool key Return
    # The program opens the log once it has written it whole.
    expect_link "$(wine_run winepath -u "$log_win" | tr -d '\r\n' | sed 's|^|file://|')"
    python3 "$here/check_log.py" "$log_unix" "$data/strings_${lang/-/_}.utf8.ini" "$last_update" 1 3 \
      "${log_lines[@]}" || fail "$lang: the saved log differs"
  else
    fail "$lang: no Save dialog"
  fi

  # Exit, Back, Exit, a radio label, Next.
  click_control NextButton1
  shot exitpage
  same exitpage $(($(cfg PreviousButtonX) + 1)) $(($(cfg PreviousButtonY) + 1)) button.jpg 1 1 \
    "$lang: Back on the exit page"
  step exit-page
  click_control PreviousButton
  shot back
  same back $(($(cfg BuyNowButtonX) + 4)) $(($(cfg BuyNowButtonY) + 4)) red_button.jpg 4 4 \
    "$lang: the results page again after Back"
  click_control NextButton1
  shot exitagain
  same exitagain $(($(cfg PreviousButtonX) + 1)) $(($(cfg PreviousButtonY) + 1)) button.jpg 1 1 \
    "$lang: Back on the exit page shown again"
  click_control "Radio${choice}LabelBox"
  shot chosen
  same chosen $(($(cfg "Radio${choice}X") + 6)) $(($(cfg "Radio${choice}Y") + 6)) selected_radio.jpg 6 6 \
    "$lang: choice $choice selected by its label"
  step "choice-$choice"
  click_control NextButton2
  case $choice in
    1) expect "$base&l=$lang&t=order2_infected&refer=vorunda" ;;
    2) expect "$base&l=$lang&t=order3_infected&refer=vorunda"
       expect "$base&t=download_rz3dorn&l=$lang&refer=vorunda" ;;
  esac
  code=$(wait_exit 30)
  [ "$code" = 0 ] || fail "$lang: Next gave exit code $code, expected 0"
  # The pages Next opens reach the recorder through the browser launcher, after the exit.
  wait_links "$(grep -c . "$work/expected.txt")" ||
    fail "$lang: $(grep -c . "$work/links.txt") addresses opened within 20 s of the exit"
  python3 "$here/check_links.py" "$work/expected.txt" "$work/links.txt" "$server_port" ||
    fail "$lang: the opened addresses differ"
  if [ "$choice" = 3 ]; then
    [ -s "$reminder_job" ] || fail "$lang: no reminder work item $reminder_job"
  fi
}

# The detected locations in list order (the running program's last).
pl_log_lines
# The list's rows: a collapsed block takes two (name, summary line), the first block,
# opened by the tour, its name and one row per location. The program's block is the last.
first_locations=$(printf '%s\n' "${log_lines[@]}" | grep -c -F "=${log_lines[0]#*=}")
blocks=$(printf '%s\n' "${log_lines[@]#*=}" | sort -u | wc -l)
harmless_row=$((1 + first_locations + 2 * (blocks - 2)))

tour en-us 3 "3/19/2010 23:16:44"
if [ -n "$tour_folder" ]; then
  cp "$work/tour-en-us.log" "$tour_folder/scan.log" 2>/dev/null
  [ $status -eq 0 ] && echo "product: the tour's checks passed"
  exit $status
fi
tour de-de 2 "19.3.2010 23:16:44"
tour fr-fr 1 "19/03/2010 23:16:44"

# No server listening: the connection prompt before any window; No ends with 0.
check_no_server de-de -l=de-de

# A newer build on the server: the update prompt; Yes opens the download page and ends.
pl_stop_server
pl_start_server --stamp 260101-120000 || abort "the update server did not start"
clear_links
printf '%s\n' "http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0&t=download_rz3mesa&l=de-de&refer=vorunda" \
  >"$work/expected.txt"
launch -l=de-de "-u=127.0.0.1:$server_port"
if prompt=$(find_window "$(text de-de update Title)" 60); then
  answer "$prompt" Return  # Yes, the default button
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "the update prompt's Yes gave exit code $code, expected 0"
  wait_links 1 || fail "the update prompt's Yes opened nothing within 20 s"
  python3 "$here/check_links.py" "$work/expected.txt" "$work/links.txt" "$server_port" ||
    fail "the update prompt opened other addresses"
else
  fail "no update prompt for a newer server stamp"
  wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1
fi

# Nothing of the program is left in the prefix; once its server is stopped, nothing at all.
prefix_processes() {  # prefix_processes [PATTERN]: pids of the prefix's Wine processes
  local p
  for p in $(pgrep -f "${1:-.}"); do
    [ "$p" = "$(cat "$state/xvfb.pid" 2>/dev/null)" ] && continue  # the display, stopped last
    { tr '\0' '\n' <"/proc/$p/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$state/prefix" && echo "$p"
  done
}
left=$(prefix_processes 'Vorunda.exe')
[ -z "$left" ] || fail "processes of the program are left: $(ps -o args= -p "$(echo $left | tr ' ' ,)")"
pl_stop_harmless
rm -f "$reminder_job"
pl_cleanup
"$harness" "$state" stop
# The prefix's processes end on their own after its wineserver is stopped.
no_prefix_processes() { [ -z "$(prefix_processes)" ]; }
wait_for 10 no_prefix_processes
left=$(prefix_processes)
[ -z "$left" ] || fail "processes of the prefix are left: $(ps -o args= -p "$(echo $left | tr ' ' ,)")"

[ $status -eq 0 ] && echo "product: all checks passed"
exit $status
