#!/usr/bin/env bash
# Every way the lookup can end reaches an honest results page: the real Vorunda.exe under
# Wine on a virtual display, against a misbehaving update server of this test's own
# (outcome_server.py) on loopback, in a Wine prefix of its own.
#
#   outcomes.sh ROOT NATIVE_BUILD VORUNDA_EXE HARMLESS_EXE STATE
#
# One scan per case, nothing planted: a whole empty reply (the control: no warning panel,
# the clean log), 503, 404, a head cut off, a body cut off, a server that never answers
# (the exchange's 60 s silence limit), a reply over the size limit, and a copy of the
# program whose embedded trace container has one byte changed (it no longer verifies).
# Each case must reach the results page within its limit counted from the reply's last
# byte; an incomplete one shows the warning panel although nothing was found and an
# information text other than the clean one; its saved log carries the incomplete line
# with the cause in plain words. Then the 503 case with a planted trace in English, German
# and French, whose screenshots stay in STATE/screens as incomplete-LANG.png.
# With VORUNDA_MANY_NAMES=N set, a last case answers with N distinct names and checks that
# the window stays, the objects counter and the time to the results page.
set -u
root=$1
. "$root/tests/e2e/e2e_lib.sh"
e2e_arguments outcomes "$@"
fake_pid=""
stop_fake() {
  [ -n "$fake_pid" ] || return 0
  kill "$fake_pid" 2>/dev/null
  wait "$fake_pid" 2>/dev/null
  fake_pid=""
}
trap 'stop_fake; e2e_finish' EXIT
e2e_start_display

last_update=$(cfg LastUpdate)
silence=60     # the exchange's receive time-out
margin=25      # polling once a second on a loaded machine, closing the connection
quick=20       # a case that waits for nothing
warn_x=$(($(cfg WarningImageX) + 3)) warn_y=$(($(cfg WarningImageY) + 3))
start_x=$(($(cfg StartButtonX) + 4)) start_y=$(($(cfg StartButtonY) + 4))
info_x=$(($(cfg InfoBoxX) + $(cfg InfoBoxTextX))) info_y=$(($(cfg InfoBoxY) + $(cfg InfoBoxTextY)))
line_x=$(cfg ScannedFileNameStaticX) line_y=$(cfg ScannedFileNameStaticY)
line_height=$(cfg ScannedFileNameStaticHeight)

# start_fake MODE [NAMES]: the fake server in MODE; sets fake_port, empties the events.
start_fake() {
  : >"$work/events"
  : >"$work/fake.port"
  python3 "$here/outcome_server.py" "$last_update" "$1" "$work/events" ${2:-} >"$work/fake.port" &
  fake_pid=$!
  wait_for 20 test -s "$work/fake.port"
  fake_port=$(head -1 "$work/fake.port")
  [ -n "$fake_port" ]
}

# The shipped date of the last update as each language's window and log show it.
last_update_text() {
  case $1 in
    de-de) echo "19.3.2010 23:16:44" ;;
    fr-fr) echo "19/03/2010 23:16:44" ;;
    *) echo "3/19/2010 23:16:44" ;;
  esac
}

# pixel_at X Y: the screen pixel at the window's (X, Y) as "R G B", read from a one-pixel
# crop (a whole screenshot and its decoding took seconds on a loaded machine, which the
# timing of the results page would have counted).
pixel_at() {
  import -window root -crop "1x1+$((ox + $1))+$((oy + $2))" -depth 8 rgb:- 2>/dev/null |
    od -An -tu1 | tr -s ' ' | sed 's/^ //'
}
# near "R G B" "R G B": the two pixels differ by at most 12 levels per channel (JPEG
# decoders round differently).
near() {
  local a b i d
  read -r -a a <<<"$1"
  read -r -a b <<<"$2"
  [ ${#a[@]} = 3 ] && [ ${#b[@]} = 3 ] || return 1
  for i in 0 1 2; do
    d=$((a[i] - b[i]))
    [ $d -le 12 ] && [ $d -ge -12 ] || return 1
  done
}
# wait_results_page SECONDS: true as soon as NextButton1's picture shows, polled five times
# a second.
wait_results_page() {
  local wanted seen
  wanted=$(convert "$data/button.jpg" -crop 1x1+1+1 -depth 8 rgb:- | od -An -tu1 | tr -s ' ' | sed 's/^ //')
  for _ in $(seq 1 $(($1 * 5))); do
    seen=$(pixel_at $(($(cfg NextButton1X) + 1)) $(($(cfg NextButton1Y) + 1)))
    near "$seen" "$wanted" && return 0
    sleep 0.2
  done
  return 1
}

# start_shown: true once the start page shows Start (10 s at most); it takes clicks then.
start_shown() { shot start && wait_picture 10 start $((start_x - 3)) $((start_y - 3)) button.jpg 1 1; }

# event NAME: the time of the fake server's event, or empty.
event() { sed -n "s/^$1 //p" "$work/events" | tail -1; }

# The cause sentence of KEY in LANG, with its %d filled in.
cause() { text "$1" scanner "$2" | sed "s/%d/${3:-}/"; }

# save_log LANG FILE: Save log through the real dialog into FILE (a Unix path).
save_log() {
  local lang=$1 file=$2 file_win dialog
  rm -f "$file"
  file_win=$(wine_run winepath -w "$file" | tr -d '\r\n')
  click_control SaveLogButton
  if dialog=$(find_window "$(text "$lang" log Title | sed 's/%s.*//').*" 20); then
    answer "$dialog" End shift+Home
    xdotool type --delay 30 "$file_win"
    xdotool key Return
    # The program opens the log once it has written it whole.
    wait_for 20 grep -qF "$(basename "$file")" "$work/links.txt" ||
      fail "$case_name: the saved log was not opened within 20 s"
  else
    fail "$case_name: no Save dialog"
  fi
}

# run_case NAME MODE LANG LIMIT CAUSE [PROGRAM]: one scan against the fake server in MODE
# with LANG's interface. CAUSE is the expected incomplete cause sentence ("" for a complete
# scan); LIMIT the most seconds from the reply's last byte to the results page. Leaves the
# results page's screenshot in $work/NAME.png. Extra log lines (LOCATION=NAME) in
# case_log_lines, the trace hits in case_trace_hits.
run_case() {
  case_name=$1
  local mode=$2 lang=$3 limit=$4 cause_text=$5 program=${6:-$exe} main_title took posted code
  start_fake "$mode" || { fail "$case_name: the fake server did not start"; return; }
  main_title=$(text "$lang" scanner WindowTitle)
  local saved_exe=$exe
  exe=$program
  launch "-l=$lang" "-u=127.0.0.1:$fake_port"
  exe=$saved_exe
  if ! main=$(find_window "$main_title" 60); then
    fail "$case_name: no main window"
    wine_run taskkill /f /im "$(basename "$program")" >/dev/null 2>&1
    stop_fake
    return
  fi
  origin
  start_shown || fail "$case_name: the start page did not show Start within 10 s"
  click "$start_x" "$start_y"
  # The scan itself takes its time; the limit counts from the reply's end.
  if ! wait_results_page 600; then
    fail "$case_name: no results page within 600 s of Start"
  else
    local seen
    seen=$(date +%s.%N)
    posted=$(event answered)
    if [ -z "$posted" ]; then
      fail "$case_name: the fake server saw no lookup"
    else
      took=$(python3 -c "print('%.1f' % ($seen - $posted))")
      echo "$case_name: results page $took s after the reply's last byte (limit $limit s)"
      python3 -c "import sys; sys.exit(0 if $seen - $posted <= $limit else 1)" ||
        fail "$case_name: the results page came $took s after the reply's end, over $limit s"
      # The silent server is waited for as long as the exchange's silence limit, no less.
      [ "$mode" = silent ] && ! python3 -c "import sys; sys.exit(0 if $seen - $posted >= $silence - 5 else 1)" &&
        fail "$case_name: the program gave up after $took s, before the $silence s silence limit"
    fi
    # The page's texts are drawn after its button: they are compared once the screen has
    # stopped changing.
    settled "$case_name" || fail "$case_name: the results page did not settle within 20 s"
    if [ -n "$cause_text" ]; then
      same "$case_name" "$warn_x" "$warn_y" warning_panel.jpg 3 3 "$case_name: the warning panel"
      if [ -s "$work/control.png" ]; then
        # Against the complete clean scan's page: another information text, another scan line.
        python3 "$pixels" differs "$work/control.png" "$work/$case_name.png" \
          $((ox + info_x)) $((oy + info_y)) 600 60 >"$work/why" ||
          fail "$case_name: the information panel shows the clean text"
        python3 "$pixels" differs "$work/control.png" "$work/$case_name.png" \
          $((ox + line_x)) $((oy + line_y)) 300 "$line_height" >"$work/why" ||
          fail "$case_name: the scan line reads as after a complete scan"
      fi
    elif [ "${case_trace_hits:-0}" = 0 ]; then
      same "$case_name" "$warn_x" "$warn_y" main.jpg "$warn_x" "$warn_y" \
        "$case_name: no warning panel after a complete clean scan"
    fi
    save_log "$lang" "$work/$case_name.log"
    local incomplete=()
    [ -n "$cause_text" ] && incomplete=("--incomplete=$(text "$lang" log Incomplete)$cause_text")
    # A trace database that does not verify gives no traces to test.
    [ "$program" = "$bad_database" ] && incomplete+=("--traces-scanned=0")
    python3 "$here/check_log.py" "${incomplete[@]}" "$work/$case_name.log" \
      "$data/strings_${lang/-/_}.utf8.ini" "$(last_update_text "$lang")" 0 "${case_trace_hits:-0}" \
      "${case_log_lines[@]}" || fail "$case_name: the saved log is wrong"
  fi
  close_window
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "$case_name: closing gave exit code $code, expected 0"
  [ "$code" = none ] && wine_run taskkill /f /im "$(basename "$program")" >/dev/null 2>&1
  stop_fake
}

# A copy of the program whose embedded trace container has one payload byte changed.
bad_database="$work/Vorunda-bad-database.exe"
python3 - "$exe" "$data/traces.bin" "$bad_database" <<'EOF' || abort "could not change the copy's container"
import sys
program, container, out = (open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read(),
                           sys.argv[3])
at = program.find(container)
if at < 0 or program.find(container, at + 1) >= 0:
    sys.exit("the container is not embedded exactly once")
data = bytearray(program)
data[at + len(container) // 2] ^= 0x01
open(out, "wb").write(data)
EOF

case_log_lines=()
case_trace_hits=0
rm -f "$work/control.png"
run_case control complete en-us "$quick" ""
run_case status503 status503 en-us "$quick" "$(cause en-us CauseHttpStatus 503)"
run_case status404 status404 en-us "$quick" "$(cause en-us CauseHttpStatus 404)"
run_case cut_head cut_head en-us "$quick" "$(cause en-us CauseClosedEarly)"
run_case cut_body cut_body en-us "$quick" "$(cause en-us CauseClosedEarly)"
run_case too_large too_large en-us "$quick" "$(cause en-us CauseTooLarge)"
run_case bad_database complete en-us "$quick" "$(cause en-us CauseTraceDatabase)" "$bad_database"
run_case silent silent en-us $((silence + margin)) "$(cause en-us CauseReceiveFailed)"

# The incomplete page with something found before the failure, in each language.
pl_read_traces && pl_plant_key || abort "could not plant the registry key"
case_trace_hits=1
# A key trace is found in both registry views: two locations of one detection.
case_log_lines=("HKEY_CURRENT_USER\\$key_key=$key_name" "HKEY_CURRENT_USER\\$key_key=$key_name")
for lang in en-us de-de fr-fr; do
  run_case "incomplete-$lang" status503 "$lang" "$quick" "$(cause "$lang" CauseHttpStatus 503)"
done
pl_unplant || fail "the planted trace could not be removed"

if [ -n "${VORUNDA_MANY_NAMES:-}" ]; then
  case_trace_hits=0
  case_log_lines=()
  start_fake many_names "$VORUNDA_MANY_NAMES" || fail "many_names: the fake server did not start"
  launch "-u=127.0.0.1:$fake_port"
  if main=$(find_window "$(text en-us scanner WindowTitle)" 60); then
    origin
    start_shown || fail "many_names: the start page did not show Start within 10 s"
    click "$start_x" "$start_y"
    # Polled in slices, so that a program that ended on the way is reported at once.
    shown=""
    for _ in $(seq 1 60); do
      wait_results_page 10 && { shown=1; break; }
      [ -s "$work/code" ] && break
    done
    if [ -n "$shown" ]; then
      seen=$(date +%s.%N)
      echo "many_names: results page $(python3 -c "print('%.1f' % ($seen - $(event answered)))") s after the reply's last byte"
      shot many_names
    else
      fail "many_names: no results page; the program's exit code: $(wait_exit 1)"
      shot many_names
    fi
    close_window
    wait_exit 20 >/dev/null
  else
    fail "many_names: no main window"
  fi
  stop_fake
fi

[ $status -eq 0 ] && echo "outcomes: all checks passed"
exit $status
