#!/usr/bin/env bash
# The whole product from the keyboard alone: the real Vorunda.exe under Wine on a virtual
# display against the real update server, in a Wine prefix of its own with three traces of
# the shipped list planted and the harmless test program running, driven with xdotool keys
# only, no clicks and no pointer. There is no window manager on the display, so the script
# stands in for one: it gives each new top-level window (the main window, the Save dialog)
# the X input focus, as a window manager does when a window comes up.
#
#   keyboard.sh ROOT NATIVE_BUILD VORUNDA_EXE HARMLESS_EXE STATE [SHOTS_FOLDER]
#
# In English, German and French: no focus mark before the first key; Space unticks and
# ticks the terms box; Tab walks the start page (licence, Start, Help, home link, round to
# the box) and Enter opens each link; Shift+Tab back to Start, Enter scans; the results
# page starts at the list: End and Enter open the last detection's encyclopedia page, Home
# and + open the first one's block; Save log, the Save dialog by keys; the order button;
# Exit; Escape back; Exit again; Down twice chooses 3; Next. Each step waits for its focus
# mark (a dotted frame in the skin's link colour two pixels around the control; the list
# frames its current detection inside it) before the next key. The outcomes are the mouse
# run's: the opened addresses exactly, the saved log, the reminder's work item, exit code 0. With SHOTS_FOLDER only the English run is made and
# a screenshot of each step goes to SHOTS_FOLDER/NN-name.png.
set -u
root=$1
. "$root/tests/e2e/e2e_lib.sh"
e2e_arguments keyboard "$@"
shots=${6:-}
[ -n "$shots" ] && { mkdir -p "$shots" && rm -f "$shots"/*.png; }
trap e2e_finish EXIT
e2e_start_display
pl_plant_traces || abort "could not plant the traces"
pl_start_server --stamp "$(cfg LastUpdate)" || abort "the update server did not start"
pl_start_harmless 1200 || fail "the harmless program did not start"
pl_log_lines
windows_folder=$(wine_run winepath -u 'C:\windows' | tr -d '\r\n')
reminder_job="$windows_folder/tasks/$(text en-us scanner WindowTitle).job"
rm -f "$reminder_job"

# The focus mark's colour: the skin's link colour (the Help font group's).
mark_colour=($(cfg HelpFontColorR) $(cfg HelpFontColorG) $(cfg HelpFontColorB))

step_number=0
step() {  # step NAME: a screenshot of the English run's step, when asked for
  [ -n "$shots" ] || return 0
  step_number=$((step_number + 1))
  import -window root "$shots/$(printf %02d "$step_number")-$1.png"
}
press() { xdotool key --delay 60 "$@"; }
# The top-left corner of the mark around the control CONFIG places at PREFIX{X,Y}: three
# pixels up and left of the control.
mark_x() { echo $(($(cfg "$1X") - 3)); }
mark_y() { echo $(($(cfg "$1Y") - 3)); }
mark_is() {  # mark_is SHOT X Y: the pixel of the main window is the mark's colour
  python3 "$pixels" colour "$work/$1.png" $((ox + $2)) $((oy + $3)) "${mark_colour[@]}" >"$work/why"
}
shot_mark_is() { shot "$1" && mark_is "$@"; }
# focused WHAT PREFIX [Y_PREFIX]: within 10 s the focus mark frames the control at PREFIX
# (its top edge from Y_PREFIX when another control of the mark lies higher).
focused() {
  local x y
  x=$(mark_x "$2") y=$(mark_y "${3:-$2}")
  wait_for 10 shot_mark_is focus "$x" "$y" || fail "$lang: no focus mark on $1: $(cat "$work/why")"
}
# list_focused WHAT: within 10 s the list's mark frames its first detection, from the
# client's top-left corner (one pixel inside the frame, below the 20-pixel header).
list_focused() {
  local x=$(($(cfg ResultsListViewX) + 1)) y=$(($(cfg ResultsListViewY) + 20))
  wait_for 10 shot_mark_is focus "$x" "$y" || fail "$lang: no focus mark in $1: $(cat "$work/why")"
}
# give_focus WINDOW: the X input focus to a new top-level window, as a window manager gives it.
give_focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; }

# The radio buttons and their labels: the mark of choice N starts at the button's left and
# the label's top, whichever is higher.
choice_top() {
  if [ "$(cfg "Radio$1Y")" -lt "$(cfg "Radio$1LabelBoxY")" ]; then echo "Radio$1"; else echo "Radio$1LabelBox"; fi
}
choice_focused() { focused "choice $1" "Radio$1" "$(choice_top "$1")"; }

# run LANG LAST_UPDATE: one run through every page by keys, leaving by the rescan reminder.
run() {
  lang=$1
  local last_update=$2 short=${1%%-*} base code log_unix log_win dialog
  base="http://127.0.0.1:$server_port/redirect?p=rz3mesa&v=1.0"
  clear_links
  : >"$work/expected.txt"
  expect() { printf '%s\n' "$1" >>"$work/expected.txt"; }
  expect_link() {  # expect_link ADDRESS: it is expected, and opened within 10 s
    expect "$1"
    wait_link "$1" || fail "$lang: $1 was not opened"
  }

  launch "-l=$lang" "-u=127.0.0.1:$server_port"
  if ! main=$(find_window "$(text "$lang" scanner WindowTitle)" 60); then
    fail "$lang: no main window"
    return
  fi
  origin
  local start_x=$(($(cfg StartButtonX) + 1)) start_y=$(($(cfg StartButtonY) + 1))
  wait_for 10 shot_pixel_is start "$start_x" "$start_y" button.jpg 1 1 || fail "$lang: no Start button"
  give_focus "$main"

  # The start page: the terms box has the focus, unmarked until a key is used.
  mark_is start "$(mark_x LicenseAgreementCheckBox)" "$(mark_y LicenseAgreementCheckBox)" &&
    fail "$lang: a focus mark before any key"
  step start
  press space
  wait_for 10 shot_pixel_is unticked "$start_x" "$start_y" main.jpg "$start_x" "$start_y" ||
    fail "$lang: Space on the terms box left Start shown"
  focused "the terms box" LicenseAgreementCheckBox
  step terms-unticked
  press space
  wait_for 10 shot_pixel_is ticked "$start_x" "$start_y" button.jpg 1 1 || fail "$lang: Space did not tick the box again"
  press Tab
  focused "the licence link" LicenseAgreementLink
  step licence-link
  press Return
  expect_link "$base&t=license&l=$lang&refer=vorunda"
  press Tab
  focused Start StartButton
  press Tab
  focused Help HelpButton
  press Return
  expect_link "$base&t=help&l=$lang&refer=vorunda"
  press Tab
  focused "the home link" WebsiteURLBox
  step home-link
  press Return
  expect_link "$base&t=home&l=$lang&refer=vorunda"
  press Tab
  focused "the terms box after the last stop" LicenseAgreementCheckBox
  press shift+Tab shift+Tab shift+Tab
  focused "Start, backwards" StartButton
  step start-focused

  # The scan, then the results page with the focus on the list.
  press Return
  if ! wait_results 300; then
    fail "$lang: no results page within 300 s"
    wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1
    return
  fi
  list_focused "the list"

  step results
  # The last detection (the running program's) opens its encyclopedia page; the first
  # one's block opens.
  press End Return
  expect_link "http://127.0.0.1:$server_port/$short/malware/?Test.Win32.HarmlessSample"
  press Home
  shot collapsed
  press plus
  local list_x=$(($(cfg ResultsListViewX) + 1)) list_y=$(($(cfg ResultsListViewY) + 20))
  opened() {
    shot expanded
    python3 "$pixels" differs "$work/collapsed.png" "$work/expanded.png" $((ox + list_x)) \
      $((oy + list_y + 16)) 300 48 >"$work/why"
  }
  wait_for 10 opened || fail "$lang: + opened nothing: $(cat "$work/why")"
  step expanded

  # Save log, and the Save dialog by keys: the name over the proposal, Enter.
  press Tab
  focused "Save log" SaveLogButton
  log_unix="$work/keys-$lang.log"
  log_win=$(wine_run winepath -w "$log_unix" | tr -d '\r\n')
  press Return
  if dialog=$(find_window "$(text "$lang" log Title | sed 's/%s.*//').*" 20); then
    give_focus "$dialog"
    step save-dialog
    # The name box has the dialog's focus; what is typed goes nowhere until Wine has taken
    # the X focus, so the name is typed again until the file comes.
    for _ in 1 2 3; do
      press End shift+Home
      xdotool type --delay 30 "$log_win"
      press Return
      wait_for 5 test -s "$log_unix" && break
    done
    expect_link "$(wine_run winepath -u "$log_win" | tr -d '\r\n' | sed 's|^|file://|')"
    python3 "$here/check_log.py" "$log_unix" "$data/strings_${lang/-/_}.utf8.ini" "$last_update" 1 3 \
      "${log_lines[@]}" || fail "$lang: the saved log differs"
  else
    fail "$lang: no Save dialog"
  fi
  give_focus "$main"
  focused "Save log after the dialog" SaveLogButton

  # The order button, Exit, Escape back, Exit again.
  press Tab
  focused "the order button" BuyNowButton
  press Return
  expect_link "$base&l=$lang&t=order_infected&refer=vorunda"
  press Tab
  focused Exit NextButton1
  press Return
  choice_focused 1
  step exit-page
  shot exitpage
  same exitpage $(($(cfg PreviousButtonX) + 1)) $(($(cfg PreviousButtonY) + 1)) button.jpg 1 1 \
    "$lang: Back on the exit page"
  press Escape
  list_focused "the list after Escape"
  shot back
  same back $(($(cfg BuyNowButtonX) + 4)) $(($(cfg BuyNowButtonY) + 4)) red_button.jpg 4 4 \
    "$lang: the results page after Escape"
  press Tab Tab Tab
  focused "Exit again" NextButton1
  press Return
  choice_focused 1

  # Two arrows down choose 3; Tab on to Next; Enter.
  press Down Down
  choice_focused 3
  shot chosen
  for n in 1 2 3 4; do
    if [ "$n" = 3 ]; then picture=selected_radio.jpg; else picture=unselected_radio.jpg; fi
    same chosen $(($(cfg "Radio${n}X") + 6)) $(($(cfg "Radio${n}Y") + 6)) "$picture" 6 6 \
      "$lang: radio button $n after the arrows"
  done
  step choice-3
  press Tab Tab Tab
  focused Next NextButton2
  step next
  press Return
  code=$(wait_exit 30)
  [ "$code" = 0 ] || fail "$lang: Next gave exit code $code, expected 0"
  python3 "$here/check_links.py" "$work/expected.txt" "$work/links.txt" "$server_port" ||
    fail "$lang: the opened addresses differ"
  [ -s "$reminder_job" ] || fail "$lang: no reminder work item $reminder_job"
  rm -f "$reminder_job"
}

run en-us "3/19/2010 23:16:44"
if [ -z "$shots" ]; then
  run de-de "19.3.2010 23:16:44"
  run fr-fr "19/03/2010 23:16:44"
fi
[ $status -eq 0 ] && echo "keyboard: all checks passed"
exit $status
