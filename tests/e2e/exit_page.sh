#!/usr/bin/env bash
# The end of a run with the real Vorunda.exe under Wine on a virtual display against the
# real update server, in a Wine prefix of its own, driven with xdotool clicks and keys at
# the places CONFIG gives:
# 1. a scan that finds the running harmless program; "Save log" through the real Save
#    dialog (name typed, Enter): the file holds the scan's log in its layout;
# 2. Exit shows the exit page with choice 2 preselected; Back returns the results page as
#    it was; Exit again; the Rescan label and Next: exit code 0 and a work item "Vorunda"
#    in C:\windows\tasks with the program's path, no parameters, the flags and a trigger
#    30 days ahead;
# 3. the same once more: "Vorunda 2", the first work item unchanged;
# 4. the deep-scan choice: the order3 and the download pages about two seconds apart, then
#    exit code 0.
#
#   exit_page.sh ROOT NATIVE_BUILD VORUNDA_EXE HARMLESS_EXE STATE
set -u
root=$1
. "$root/tests/e2e/e2e_lib.sh"
e2e_arguments exit_page "$@"
tasks="$state/prefix/drive_c/windows/tasks"

cleanup() {
  rm -f "$tasks/Vorunda.job" "$tasks/Vorunda 2.job"
  e2e_finish
}
trap cleanup EXIT

e2e_start_display
rm -f "$tasks/Vorunda.job" "$tasks/Vorunda 2.job"

title=$(text en-us scanner WindowTitle)
last_update=$(cfg LastUpdate)

pl_start_server --stamp "$last_update" || abort "the update server did not start"
pl_start_harmless 900 || fail "the harmless program did not start"

next1_x=$(($(cfg NextButton1X) + 1)) next1_y=$(($(cfg NextButton1Y) + 1))
next2_x=$(($(cfg NextButton2X) + 1)) next2_y=$(($(cfg NextButton2Y) + 1))
back_x=$(($(cfg PreviousButtonX) + 1)) back_y=$(($(cfg PreviousButtonY) + 1))
warn_x=$(($(cfg WarningImageX) + 3)) warn_y=$(($(cfg WarningImageY) + 3))
save_x=$(($(cfg SaveLogButtonX) + $(cfg SaveLogButtonWidth) - 20)) save_y=$(($(cfg SaveLogButtonY) + 12))
radio_x() { echo $(($(cfg "Radio$1X") + 6)); }
radio_y() { echo $(($(cfg "Radio$1Y") + 6)); }
label_x() { echo $(($(cfg "Radio$1LabelBoxX") + 20)); }
label_y() { echo $(($(cfg "Radio$1LabelBoxY") + 8)); }
# exit_page_shown: true once the exit page shows its Back button (10 s at most).
exit_page_shown() { wait_picture 10 exitpage "$back_x" "$back_y" button.jpg 1 1; }

# start_scan: a new program, Start, and the results page (NextButton1's picture).
start_scan() {
  launch "-u=127.0.0.1:$server_port"
  main=$(find_window "$title" 60) || {
    shot nowindow
    fail "no main window; windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')"
    return 1
  }
  origin
  wait_picture 10 start $(($(cfg StartButtonX) + 1)) $(($(cfg StartButtonY) + 1)) button.jpg 1 1 || {
    fail "the start page did not show Start within 10 s"
    return 1
  }
  click $(($(cfg StartButtonX) + 4)) $(($(cfg StartButtonY) + 4))
  wait_results 240 && return 0
  fail "no results page within 240 s"
  return 1
}
# radios SHOT N: radio button N shows the selected picture, the others the unselected one.
radios() {
  for n in 1 2 3 4; do
    if [ "$n" = "$2" ]; then picture=selected_radio.jpg; else picture=unselected_radio.jpg; fi
    same "$1" "$(radio_x $n)" "$(radio_y $n)" "$picture" 6 6 "radio button $n in $1"
  done
}
job_check() {  # job_check FILE: application, parameters, flags and trigger of a work item
  python3 - "$1" "$exe" <<'PY' || fail "work item $1"
import struct, sys, datetime
data = open(sys.argv[1], "rb").read()
exe = sys.argv[2]
flags = struct.unpack_from("<I", data, 48)[0]
trigger_offset = struct.unpack_from("<H", data, 22)[0]
at = 70
def text(at):
    n = struct.unpack_from("<H", data, at)[0]
    return data[at + 2:at + 2 + 2 * n].decode("utf-16-le").rstrip("\0"), at + 2 + 2 * n
application, at = text(at)
parameters, at = text(at)
count = struct.unpack_from("<H", data, trigger_offset)[0]
t = struct.unpack_from("<HHHHHHHHHHIIIIHH", data, trigger_offset + 2)
problems = []
if not application.lower().endswith("\\" + exe.rsplit("/", 1)[-1].lower()):
    problems.append("application %r" % application)
if parameters != "":
    problems.append("parameters %r" % parameters)
if flags != 0x2003:
    problems.append("flags %#x" % flags)
if count != 1 or t[0] != 48 or t[13] != 0 or t[12] != 1:
    problems.append("trigger %r count %d" % (t, count))
run = datetime.datetime(t[2], t[3], t[4], t[8], t[9])
expected = datetime.datetime.now() + datetime.timedelta(days=30)
if (t[2], t[3], t[4]) != (t[5], t[6], t[7]) or abs((run - expected).total_seconds()) > 600:
    problems.append("run time %s, end %d-%d-%d" % (run, t[5], t[6], t[7]))
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
}

# 1. The log.
if start_scan; then
  shot infected
  same infected "$warn_x" "$warn_y" warning_panel.jpg 3 3 "the warning panel"
  click "$save_x" "$save_y"
  # The Save dialog's title is the [log] title with the last update.
  if dialog=$(find_window "Vorunda - Version 3/19/2010.*" 10); then
    # The system's dialog has no picture to compare with, and its name box is no window of
    # the display whose focus could be asked: each step waits until the screen has stopped
    # changing (the dialog drawn, the click and the keys shown), and the keys are typed once
    # more when the first ones went nowhere.
    settled dialog || fail "the Save dialog still changed after 20 s"
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    log="$work/saved.log"
    # Into the name box (the focus follows the pointer), the name typed over the proposal,
    # Enter; typed once more should the first keys have gone nowhere.
    for _ in 1 2; do
      xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 79 / 100)) click 1
      settled name-box 5 || echo "exit_page: the Save dialog still changed 5 s after the click"
      xdotool key End shift+Home
      xdotool type --delay 30 'Z:\tmp\'"$(basename "$work")"'\saved'
      settled name-typed 5 || echo "exit_page: the Save dialog still changed 5 s after the name"
      xdotool key Return
      wait_for 5 test -f "$log" && break
    done
    # The program opens the log once it is written whole; the opening is recorded.
    wait_for 10 grep -qi 'saved\.log' "$work/links.txt"
    if [ -f "$log" ]; then
      python3 - "$log" "$(cfg LastUpdate)" <<'PY' || fail "the saved log"
import re, sys
raw = open(sys.argv[1], "rb").read()
problems = []
if raw[:2] in (b"\xff\xfe", b"\xfe\xff"):
    problems.append("a byte-order mark")
text = raw.decode("utf-16-le")
if not text.endswith("\r\n") or "\n" in text.replace("\r\n", ""):
    problems.append("lines not ended by CR LF")
lines = text[:-2].split("\r\n")
fixed = {0: "Vorunda - Version 1.0.0.4", 1: "Last update:  3/19/2010 23:16:44", 2: "",
         3: "Scan settings:", 4: "", 5: "Scan type: Quick Scan", 6: "Objects: Memory, Traces",
         7: "Cleaning: Off", 9: ""}
for i, want in fixed.items():
    if lines[i] != want:
        problems.append("line %d %r" % (i + 1, lines[i]))
stamp = r"\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}:\d{2}"
if not re.fullmatch("Scan start: " + stamp, lines[8]):
    problems.append("start %r" % lines[8])
found = [l for l in lines[10:] if l.endswith(" Test.Win32.HarmlessSample")]
if len(found) != 1 or not found[0].lower().endswith("vorunda-harmless.exe test.win32.harmlesssample"):
    problems.append("detection lines %r" % found)
want_tail = ["", "Scanned", "", None, None, "Cookies: 0", None, "", "Found", "",
             "Files: 1", None, "Cookies: 0", "Processes: 0", "", None, None]
tail = lines[-17:]
for got, want in zip(tail, want_tail):
    if want is not None and got != want:
        problems.append("near the end %r, expected %r" % (got, want))
if not re.fullmatch(r"Files: [1-9]\d*", tail[3]) or not re.fullmatch(r"Traces: [1-9]\d*", tail[4]):
    problems.append("scanned counts %r %r" % (tail[3], tail[4]))
if not re.fullmatch(r"Processes: [1-9]\d*", tail[6]):
    problems.append("processes %r" % tail[6])
if not re.fullmatch("Scan end: " + stamp, tail[15]) or not re.fullmatch(r"Scan time: \d{1,2}:\d{2}:\d{2}", tail[16]):
    problems.append("end %r time %r" % (tail[15], tail[16]))
if problems:
    print("; ".join(problems))
    sys.exit(1)
PY
    else
      fail "no log written at $log"
    fi
  else
    fail "no Save dialog"
  fi

  # 2. The exit page, back, and Rescan.
  click "$next1_x" "$next1_y"
  shot exitpage
  radios exitpage 2
  same exitpage "$back_x" "$back_y" button.jpg 1 1 "the Back button"
  click "$back_x" "$back_y"
  shot back
  same back "$warn_x" "$warn_y" warning_panel.jpg 3 3 "the warning panel after Back"
  same back "$next1_x" "$next1_y" button.jpg 1 1 "the results page's Exit button after Back"
  # back_as_before: a new screenshot back in which the page is what it was before.
  back_as_before() {
    shot back
    ! python3 "$pixels" differs "$work/infected.png" "$work/back.png" $((ox + 40)) $((oy + 150)) 720 400 >/dev/null
  }
  wait_for 10 back_as_before || fail "the results page after Back differs from before"
  click "$next1_x" "$next1_y"
  exit_page_shown || fail "no exit page after Exit"
  click "$(label_x 3)" "$(label_y 3)"
  shot rescan
  radios rescan 3
  click "$next2_x" "$next2_y"
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "Rescan and Next gave exit code $code, expected 0"
  [ -f "$tasks/Vorunda.job" ] && job_check "$tasks/Vorunda.job" || fail "no work item Vorunda.job"
  cp "$tasks/Vorunda.job" "$work/first.job" 2>/dev/null
fi

# 3. A second reminder.
if start_scan; then
  click "$next1_x" "$next1_y"
  exit_page_shown || fail "no exit page after Exit"
  click "$(radio_x 3)" "$(radio_y 3)"
  same exitpage "$(radio_x 3)" "$(radio_y 3)" selected_radio.jpg 6 6 "radio button 3 after its click"
  click "$next2_x" "$next2_y"
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "the second Rescan gave exit code $code, expected 0"
  [ -f "$tasks/Vorunda 2.job" ] && job_check "$tasks/Vorunda 2.job" || fail "no work item 'Vorunda 2.job'"
  cmp -s "$tasks/Vorunda.job" "$work/first.job" || fail "the first work item changed"
fi

# 4. The deep scan.
if start_scan; then
  click "$next1_x" "$next1_y"
  exit_page_shown || fail "no exit page after Exit"
  clear_links
  click "$next2_x" "$next2_y"
  code=$(wait_exit 20)
  [ "$code" = 0 ] || fail "the deep-scan choice gave exit code $code, expected 0"
  wait_for 10 eval '[ "$(wc -l <"$work/links.times")" -ge 2 ]'
  python3 - "$work/links.times" "$server_port" <<'PY' || fail "the deep-scan links: $(cat "$work/links.times")"
import sys
lines = [l.split(" ", 1) for l in open(sys.argv[1]).read().splitlines() if l]
base = "http://127.0.0.1:%s/redirect?p=rz3mesa&v=1.0&" % sys.argv[2]
want = [base + "l=en-us&t=order3_infected&refer=vorunda",
        base + "t=download_rz3dorn&l=en-us&refer=vorunda"]
if [l[1] for l in lines] != want:
    print("addresses %r" % [l[1] for l in lines]); sys.exit(1)
apart = float(lines[1][0]) - float(lines[0][0])
if not 1.5 < apart < 4.0:
    print("%.2f s apart" % apart); sys.exit(1)
print("deep-scan pages %.2f s apart" % apart)
PY
fi

[ $status -eq 0 ] && echo "exit_page: all checks passed"
exit $status
