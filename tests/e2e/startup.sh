#!/usr/bin/env bash
# Start-up as a user meets it: the real Vorunda.exe under Wine on a virtual display against
# a stand-in for the update server's version query (tests/e2e/version_server.py) that
# either never answers or answers with a stamp.
#
#   startup.sh ROOT NATIVE_BUILD VORUNDA_EXE HARMLESS_EXE STATE
#
# 1. a server that accepts and never answers: the start-up window shows with the program's
#    icon and no main window, and stays while the server is silent; Cancel ends with 0;
# 2. Escape on it ends with 0 as well; from this start on (Wine's desktop process runs now,
#    as the desktop does on Windows) the window shows at most 1.5 s later than Notepad's
#    window does when started the same way just before (Wine's own start is the yardstick,
#    so a loaded machine slows both);
# 3. -l=de with -u=: the short language value leaves the server switch alone (the start-up
#    window waits for the silent server instead of a prompt for CONFIG's host); -l=de-de
#    shows it in German;
# 4. a second start while the first waits: it ends with 0 at once, the first stays alone;
# 5. no server: the connection prompt without the start-up window beside it; a second
#    start meanwhile ends with 0; No ends with 0;
# 6. a newer stamp: the update prompt with the main window and without the start-up
#    window; No keeps the window; a second start ends with 0, leaves one main window and
#    brings it forward from behind Notepad's window; closing it ends with 0.
# Every start's time to its start-up window is printed.
# The screenshots are left in STATE/screens.
set -u
root=$1
. "$root/tests/e2e/e2e_lib.sh"
e2e_arguments startup "$@"
trap e2e_finish EXIT
e2e_start_display

title=$(text en-us scanner WindowTitle)
startup_title=$(text en-us startup Title)
german_startup_title=$(text de-de startup Title)
connection_title=$(text en-us connection Title)
update_title=$(text en-us update Title)

# version_server MODE [STAMP]: the stand-in server in the background; its port in vs_port.
version_server() {
  local out="$work/server-$1.port"
  python3 "$here/version_server.py" "$@" >"$out" 2>/dev/null &
  vs_pid=$!
  pl_pids+=("$vs_pid")
  wait_for 20 test -s "$out"
  vs_port=$(head -1 "$out")
  vs_out=$out
  [ -n "$vs_port" ]
}
# accepted: the connections the stand-in server has accepted so far.
accepted() { grep -c '^accepted$' "$vs_out"; }
# accepted_more N: true once the stand-in server has accepted more than N connections.
accepted_more() { [ "$(accepted)" -gt "$1" ]; }
stop_version_server() { kill "$vs_pid" 2>/dev/null; wait "$vs_pid" 2>/dev/null; }

# The mapped (visible) X windows titled exactly NAME, one a line.
visible() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
count_visible() { visible "$1" | grep -c .; }
# wait_visible NAME SECONDS: the first visible window titled NAME, polled every 0.05 s.
wait_visible() {
  local w
  for _ in $(seq 1 $(($2 * 20))); do
    w=$(visible "$1" | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}
now() { date +%s.%N; }
# A second Vorunda.exe with ARGS; its exit code in $work/code2 when it ends.
launch_second() {
  rm -f "$work/code2"
  (cd "$work" && wine_run "$exe" "$@" >/dev/null 2>&1; echo $? >"$work/code2") &
}
wait_second() {
  for _ in $(seq 1 $(($1 * 10))); do
    [ -s "$work/code2" ] && { cat "$work/code2"; return; }
    sleep 0.1
  done
  echo none
}
still_running() { [ ! -s "$work/code" ]; }
# icon_drawn WINDOW: the start-up window WINDOW shows the program's icon at (21, 21) (its
# border, then a margin of 20) in a new screenshot startup-screen.
icon_drawn() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  shot startup-screen
  python3 "$pixels" same "$work/startup-screen.png" $((X + 21 + 24)) $((Y + 21 + 24)) \
    "$data/vorunda.ico[2]" 24 24 >"$work/why"
}
kill_program() { wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1; wait_exit 10 >/dev/null; }

# The start-up window's Cancel button, from the window's place on the screen: the button
# sits at the lower right, 20 pixels in from the right and 14 up from the bottom.
click_cancel() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + WIDTH - 20 - 50)) $((Y + HEIGHT - 14 - 14)) click 1
}

version_server silent || abort "the silent version server did not start"
silent_port=$vs_port
silent_pid=$vs_pid

# timed_start WHAT ARGS...: launches the program and waits for its start-up window
# (titled $startup_title) into splash, printing the time it took. False without one.
timed_start() {
  local what=$1 started
  shift
  started=$(now)
  launch "$@"
  splash=$(wait_visible "$startup_title" 30) || return 1
  seconds=$(echo "$(now) - $started" | bc)
  echo "startup: $what: the start-up window showed $seconds s after the start"
}

# 1. The start-up window; Cancel. The session's first window also starts Wine's desktop
# process on the display, so this start's time is only printed.
if timed_start "first start of the session" "-u=127.0.0.1:$silent_port"; then
  wait_for 10 icon_drawn "$splash" || fail "no program icon: $(cat "$work/why")"
  eval "$(xdotool getwindowgeometry --shell "$splash")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/startup.png"
  [ -z "$(visible "$title")" ] || fail "a main window shows beside the start-up window"
  # The program has asked the silent server; that nothing ends or replaces the window while
  # the server stays silent shows only over time: a fixed time to look.
  wait_for 20 accepted_more 0 || fail "the program did not ask the -u= server within 20 s"
  sleep 2
  still_running || fail "the program ended while its server stayed silent"
  [ -n "$(visible "$startup_title")" ] || fail "the start-up window went while the server stayed silent"
  click_cancel "$splash"
  code=$(wait_exit 10)
  [ "$code" = 0 ] || fail "Cancel gave exit code $code, expected 0 within 10 s"
  [ -z "$(visible "$title")" ] || fail "a main window showed after Cancel"
else
  fail "no start-up window titled '$startup_title' within 30 s"
fi
[ "$(wait_exit 1)" = none ] && kill_program

# notepad_seconds: the time from starting Notepad to its window, into yardstick.
notepad_seconds() {
  local started=$(now)
  wine_run notepad >/dev/null 2>&1 &
  notepad_pid=$!
  pl_pids+=($notepad_pid)
  find_window "Untitled - Notepad" 30 >/dev/null || return 1
  yardstick=$(echo "$(now) - $started" | bc)
  echo "startup: Notepad's window showed $yardstick s after its start"
  wine_run taskkill /f /im notepad.exe >/dev/null 2>&1
  # The next start is timed against Notepad's: Notepad's process has ended first, so that
  # the ending does not count in the start's time (its window going is not the end). Wine
  # still tidies up after the process has gone, which nothing on the display shows: a
  # second more for that (without it, starts under load came out 1.6 s over the yardstick).
  wait_for 10 ended "$notepad_pid" || fail "Notepad's process $notepad_pid did not end within 10 s"
  sleep 1
}
# within_yardstick: the last start took at most 1.5 s longer than Notepad's (the spread of
# the two under a load of 10 on two cores).
within_yardstick() {
  [ "$(echo "$seconds - $yardstick < 1.5" | bc)" = 1 ] ||
    fail "the start-up window took $seconds s to show, Notepad's $yardstick s"
}

# 2. Escape cancels too; the window's time against Notepad's.
notepad_seconds || fail "Notepad did not start"
if timed_start "second start" "-u=127.0.0.1:$silent_port"; then
  within_yardstick
  answer "$splash" Escape
  code=$(wait_exit 10)
  [ "$code" = 0 ] || fail "Escape gave exit code $code, expected 0 within 10 s"
else
  fail "no start-up window for the Escape case"
fi
[ "$(wait_exit 1)" = none ] && kill_program

# 3. The language switch takes only its own value.
asked=$(accepted)
launch "-l=de" "-u=127.0.0.1:$silent_port"
if splash=$(wait_visible "$startup_title" 30); then
  # The program asks the -u= server (the silent one), and waits for it.
  wait_for 20 accepted_more "$asked" || fail "with -l=de the program did not ask the -u= server"
  [ -n "$(visible "$startup_title")" ] && [ -z "$(visible "$connection_title")" ] ||
    fail "with -l=de the program did not wait for the -u= server"
  still_running || fail "with -l=de the program ended"
  answer "$splash" Escape
  [ "$(wait_exit 10)" = 0 ] || fail "Escape after -l=de did not end with 0"
else
  fail "no start-up window after -l=de -u=..."
fi
[ "$(wait_exit 1)" = none ] && kill_program
launch "-l=de-de" "-u=127.0.0.1:$silent_port"
if splash=$(wait_visible "$german_startup_title" 30); then
  wait_for 10 icon_drawn "$splash" || fail "no program icon on the German start-up window: $(cat "$work/why")"
  eval "$(xdotool getwindowgeometry --shell "$splash")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/startup-de.png"
  answer "$splash" Escape
  [ "$(wait_exit 10)" = 0 ] || fail "Escape on the German start-up window did not end with 0"
else
  fail "no German start-up window titled '$german_startup_title'"
fi
[ "$(wait_exit 1)" = none ] && kill_program

# 4. A second start while the first waits for the server.
notepad_seconds || fail "Notepad did not start"
if timed_start "third start" "-u=127.0.0.1:$silent_port"; then
  within_yardstick
  launch_second "-u=127.0.0.1:$silent_port"
  code=$(wait_second 15)
  [ "$code" = 0 ] || fail "the second start gave exit code $code, expected 0 within 15 s"
  [ "$(count_visible "$startup_title")" = 1 ] ||
    fail "$(count_visible "$startup_title") start-up windows after a second start"
  still_running || fail "the first copy ended after a second start"
  answer "$splash" Escape
  [ "$(wait_exit 10)" = 0 ] || fail "the first copy did not end with 0 after Escape"
else
  fail "no start-up window for the second-start case"
fi
[ "$(wait_exit 1)" = none ] && kill_program
stop_version_server

# 5. No server: the connection prompt alone; a second start meanwhile.
launch "-u=127.0.0.1:9"
if prompt=$(wait_visible "$connection_title" 60); then
  # The system's message box has no picture to wait for: recorded once it is drawn.
  settled connection || fail "the screen did not settle under the connection prompt within 20 s"
  [ -z "$(visible "$startup_title")" ] || fail "the start-up window shows beside the connection prompt"
  [ -z "$(visible "$title")" ] || fail "a main window exists before the connection prompt"
  launch_second "-u=127.0.0.1:9"
  code=$(wait_second 15)
  [ "$code" = 0 ] || fail "a second start during the connection prompt gave $code, expected 0"
  [ "$(count_visible "$connection_title")" = 1 ] ||
    fail "$(count_visible "$connection_title") connection prompts after a second start"
  answer "$prompt" n
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "declining the connection prompt gave exit code $code, expected 0"
else
  fail "no connection prompt without a server"
fi
[ "$(wait_exit 1)" = none ] && kill_program

# 6. A newer build: the update prompt over the main window, then a second start.
version_server answer 260101-120000 || abort "the answering version server did not start"
launch "-u=127.0.0.1:$vs_port"
if prompt=$(wait_visible "$update_title" 30); then
  # The system's message box has no picture to wait for: recorded once it is drawn.
  settled update || fail "the screen did not settle under the update prompt within 20 s"
  [ -z "$(visible "$startup_title")" ] || fail "the start-up window shows beside the update prompt"
  [ "$(count_visible "$title")" = 1 ] || fail "no main window under the update prompt"
  answer "$prompt" n
  if main=$(wait_visible "$title" 10); then
    # Notepad's window comes over the main window's header band (a place without
    # controls, drawn from main.jpg); the second start brings the main window back over it.
    origin
    wine_run notepad >/dev/null 2>&1 &
    pl_pids+=($!)
    find_window "Untitled - Notepad" 30 >/dev/null || fail "Notepad did not start"
    # covered: a new screenshot covered in which the header band is not main.jpg's.
    covered() {
      shot covered
      ! python3 "$pixels" same "$work/covered.png" $((ox + 400)) $((oy + 30)) "$data/main.jpg" 400 30 >/dev/null
    }
    wait_for 10 covered || fail "Notepad's window does not cover the main window's header band"
    launch_second "-u=127.0.0.1:$vs_port"
    code=$(wait_second 15)
    [ "$code" = 0 ] || fail "a second start beside the main window gave $code, expected 0"
    shot forward
    same forward 400 30 main.jpg 400 30 "the main window brought forward over Notepad"
    [ "$(count_visible "$title")" = 1 ] || fail "$(count_visible "$title") main windows after a second start"
    [ -z "$(visible "$update_title")" ] || fail "the second start showed an update prompt"
    wine_run taskkill /f /im notepad.exe >/dev/null 2>&1
    origin
    close_window
    code=$(wait_exit 20)
    [ "$code" = 0 ] || fail "closing the main window gave exit code $code, expected 0"
  else
    fail "no main window after declining the update"
  fi
else
  fail "no update prompt for a newer stamp"
fi
[ "$(wait_exit 1)" = none ] && kill_program
stop_version_server

[ $status -eq 0 ] && echo "startup: all checks passed"
exit $status
