# Shared by the end-to-end tests and the run command (sourced, not run): the update server
# on loopback, traces planted in a Wine prefix, the harmless test program, what the program
# opens through ShellExecuteW, and driving its windows on an X display as a user does
# (xdotool clicks and keys at the places CONFIG gives, screenshots).
#
# The caller sets root (the source tree) before sourcing. An end-to-end script then calls
# e2e_arguments with its name and its own arguments; the run command sets instead
#   native   the native build folder (vorunda-server, vorunda-sig)
#   harmless the harmless test program (vorunda-harmless.exe)
#   state    the harness state folder of its own Wine prefix (tests/wine/harness.sh)
#   work     a scratch folder of its own
#   status   0
# and calls pl_cleanup from its EXIT trap before it stops the prefix (e2e_finish does both).

harness="$root/tests/wine/harness.sh"
here="$root/tests/e2e"
pixels="$here/screen_pixels.py"
data="$root/data"
pl_python=/usr/bin/python3
pl_pids=()
server_pid=""
e2e_name=e2e

# e2e_arguments NAME ROOT NATIVE_BUILD EXE HARMLESS_EXE STATE: the arguments every end-to-end
# script takes (EXE into exe), a scratch folder /tmp/vorunda-NAME.XXXXXX and status 0.
e2e_arguments() {
  e2e_name=$1
  native=$3
  exe=$4
  harmless=$5
  state=$(realpath -m "$6")
  work=$(mktemp -d "/tmp/vorunda-$e2e_name.XXXXXX")
  status=0
}

wine_run() { "$harness" "$state" run "$@"; }
fail() { echo "FAIL: $*"; status=1; }
# abort WHY: the script cannot go on; its EXIT trap cleans up.
abort() { echo "$e2e_name: $*"; exit 1; }

# --- traces ---------------------------------------------------------------------------

# The first key of `path` under HKCU that does not exist yet: deleting it afterwards
# removes exactly what was added. Empty when the whole path exists.
pl_first_missing_key() {
  local path=$1 prefix="" part
  local IFS='\\'
  for part in $path; do
    prefix=${prefix:+$prefix\\}$part
    if ! wine_run reg query "HKCU\\$prefix" >/dev/null 2>&1; then
      echo "$prefix"
      return
    fi
  done
}

# Reads three traces of the shipped list into $work/records.lf: a file under the temp
# folder, a registry value and a registry key under HKEY_CURRENT_USER. Sets file_name,
# file_location, value_name, value_key, value_value, key_name and key_key for the checks,
# and pl_records to the three record lines. Returns 1 when the list has no plantable trace.
pl_read_traces() {
  "$pl_python" "$root/tools/traces/generate_trace_list.py" "$work/records.txt" || return 1
  tr -d '\r' <"$work/records.txt" >"$work/records.lf"
  local file_record value_record key_record
  file_record=$(grep -m1 -E '^6\|[^|]+\|temp\+\\[^|]+$' "$work/records.lf")
  value_record=$(grep -m1 -E '^7\|[^|]+\|HKEY_CURRENT_USER\|\\[^|]+\|[A-Za-z0-9][^|]*[^ |]$' "$work/records.lf")
  key_record=$(grep -m1 -E '^7\|[^|]+\|HKEY_CURRENT_USER\|\\[^|]+[^\\|]\|$' "$work/records.lf")
  [ -n "$file_record" ] && [ -n "$value_record" ] && [ -n "$key_record" ] ||
    { echo "the shipped list lacks a plantable trace" >&2; return 1; }
  pl_records=("$file_record" "$value_record" "$key_record")
  IFS='|' read -r _ file_name file_location <<<"$file_record"
  IFS='|' read -r _ value_name _ value_key value_value <<<"$value_record"
  IFS='|' read -r _ key_name _ key_key _ <<<"$key_record"
  value_key=${value_key#\\}
  key_key=${key_key#\\}
}

# Plants the registry key trace that pl_read_traces read. Returns 1 when the write fails.
pl_plant_key() {
  pl_key_missing=$(pl_first_missing_key "$key_key")
  wine_run reg add "HKCU\\$key_key" /f >/dev/null 2>&1
}

# Plants all three traces that pl_read_traces reads; sets file_win besides. Returns 1 when
# the list has no plantable trace or a registry write fails.
pl_plant_traces() {
  pl_read_traces || return 1
  local temp_win rest planted_file
  temp_win=$(wine_run cmd /c 'echo %TEMP%' | tr -d '\r\n')
  file_win="$temp_win${file_location#temp+}"
  planted_file=$(wine_run winepath -u "$file_win" | tr -d '\r\n')
  rest=${file_location#temp+\\}
  pl_planted_top="$(wine_run winepath -u "$temp_win" | tr -d '\r\n')/${rest%%\\*}"
  [ "${rest%%\\*}" = "$rest" ] && pl_planted_top=$planted_file
  mkdir -p "$(dirname "$planted_file")" && echo "planted by Vorunda's own test" >"$planted_file"
  pl_value_missing=$(pl_first_missing_key "$value_key")
  pl_value_planted=1
  wine_run reg add "HKCU\\$value_key" /v "$value_value" /d planted /f >/dev/null 2>&1 || return 1
  pl_plant_key
}

# Whether the planted value and key are gone (true when nothing was planted).
pl_planted_gone() {
  if [ -n "${pl_value_planted:-}" ] &&
     wine_run reg query "HKCU\\$value_key" /v "$value_value" >/dev/null 2>&1; then
    return 1
  fi
  if [ -n "${pl_key_missing:-}" ] && wine_run reg query "HKCU\\$key_key" >/dev/null 2>&1; then
    return 1
  fi
  return 0
}

# Removes what pl_plant_traces added, and only that: the planted value and key first, then
# the keys that were added above them. It checks that they are gone and tries once more
# when they are not (a removal was once seen not to take); returns 1 when they stay.
pl_unplant() {
  local attempt gone=1
  for attempt in 1 2; do
    [ -n "${pl_value_planted:-}" ] &&
      wine_run reg delete "HKCU\\$value_key" /v "$value_value" /f >/dev/null 2>&1
    [ -n "${pl_key_missing:-}" ] && wine_run reg delete "HKCU\\$key_key" /f >/dev/null 2>&1
    [ -n "${pl_value_missing:-}" ] && wine_run reg delete "HKCU\\$pl_value_missing" /f >/dev/null 2>&1
    [ -n "${pl_key_missing:-}" ] && wine_run reg delete "HKCU\\$pl_key_missing" /f >/dev/null 2>&1
    if pl_planted_gone; then
      gone=0
      break
    fi
    echo "$e2e_name: the planted registry traces were still there after removal $attempt"
    sleep 1
  done
  [ -n "${pl_planted_top:-}" ] && rm -rf "$pl_planted_top"
  pl_value_missing="" pl_value_planted="" pl_key_missing="" pl_planted_top=""
  return $gone
}

# pl_log_lines: the locations a scan of the planted traces and the running harmless
# program detects, in list order, as LOCATION=NAME into the array log_lines (what
# check_log.py takes): the three traces in the order the scan checks them (that of the
# shipped list), then the running program (the server's encyclopedia has a page for it).
# HKEY_CURRENT_USER\Software is one key in both registry views, so the 32-bit program finds
# each registry trace twice: two locations of the same detection. Needs pl_plant_traces
# first; sets harmless_win, the program's Windows path, besides.
pl_log_lines() {
  harmless_win=$(wine_run winepath -w "$harmless" | tr -d '\r\n')
  log_lines=()
  local record
  while IFS=: read -r _ record; do
    case "$record" in
      "${pl_records[0]}") log_lines+=("$file_win=$file_name") ;;
      "${pl_records[1]}") log_lines+=("HKEY_CURRENT_USER\\$value_key$value_value=$value_name")
                          log_lines+=("HKEY_CURRENT_USER\\$value_key$value_value=$value_name") ;;
      "${pl_records[2]}") log_lines+=("HKEY_CURRENT_USER\\$key_key=$key_name")
                          log_lines+=("HKEY_CURRENT_USER\\$key_key=$key_name") ;;
    esac
  done < <(grep -n -x -F -e "${pl_records[0]}" -e "${pl_records[1]}" -e "${pl_records[2]}" "$work/records.lf" |
           sort -t: -k1,1n | awk '!seen[substr($0, index($0, ":") + 1)]++')
  # Wine names the module of a program on its Unix drive with a lower-case letter (z:\...).
  log_lines+=("${harmless_win,}=Test.Win32.HarmlessSample")
}

# --- server and harmless program ------------------------------------------------------

# Starts the update server (with the harmless program's signatures) on a free loopback
# port; extra arguments go to "vorunda-server serve" (for example --stamp). Sets
# server_port and server_pid.
pl_start_server() {
  local line
  line=$(VORUNDA_BUILD="$native" bash "$root/scripts/serve.sh" --background \
    --db "$work/signatures.db" --harmless "$harmless" -- "$@") || return 1
  read -r server_port server_pid <<<"$line"
  [ -n "${server_pid:-}" ] || return 1
  pl_pids+=("$server_pid")
}

pl_stop_server() {
  [ -n "${server_pid:-}" ] || return 0
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  server_pid=""
}

# Runs the harmless test program for `seconds` and waits until Wine runs it as a process of
# its own (its command line names the program) with the program's image mapped, as the
# scan's module list reads it (20 s at most). Returns 1 when it did not start.
pl_start_harmless() {
  local seconds=$1
  "$harness" "$state" run "$harmless" "$seconds" >/dev/null 2>&1 &  # the harness execs Wine
  pl_harmless_pid=$!
  pl_pids+=("$pl_harmless_pid")
  "$harness" "$state" wait-running "$pl_harmless_pid" vorunda-harmless.exe || return 1
  wait_for 20 grep -q 'vorunda-harmless\.exe$' "/proc/$pl_harmless_pid/maps" ||
    { echo "$e2e_name: the harmless program's image is not mapped in its process" >&2; return 1; }
}

# Ends the harmless program and waits until its process has ended (20 s at most); returns
# 1 when it still runs.
pl_stop_harmless() {
  [ -n "${pl_harmless_pid:-}" ] || return 0
  local pid=$pl_harmless_pid
  kill "$pid" 2>/dev/null
  wine_run taskkill /f /im vorunda-harmless.exe >/dev/null 2>&1
  pl_harmless_pid=""
  wait_for 20 ended "$pid" || { echo "$e2e_name: the harmless program's process $pid still runs" >&2; return 1; }
}
# ended PID: the process PID (a child of the script) has ended.
ended() { case $(ps -o stat= -p "$1") in "" | Z*) return 0 ;; *) return 1 ;; esac; }

# --- what the program opens ------------------------------------------------------------

# Every address the prefix's browser launcher is asked to open goes into $work/links.txt,
# one a line, and with the time it was asked (seconds since 1970, a space, the address) into
# $work/links.times: a recorder script stands in for the browser. Files of the type .log (the
# saved scan log) are opened by the same launcher, so their paths are recorded there too
# (as file:// addresses); Wine reads file types from HKLM only.
record_links() {
  cat >"$work/browser" <<EOF
#!/bin/sh
for address in "\$@"; do
  printf '%s %s\n' "\$(date +%s.%N)" "\$address" >>"$work/links.times"
  printf '%s\n' "\$address" >>"$work/links.txt"
done
EOF
  chmod +x "$work/browser"
  clear_links
  wine_run reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser" /f >/dev/null 2>&1 &&
    wine_run reg add 'HKLM\Software\Classes\.log' /ve /d vorundalog /f >/dev/null 2>&1 &&
    wine_run reg add 'HKLM\Software\Classes\vorundalog\shell\open\command' /ve \
      /d 'winebrowser "%1"' /f >/dev/null 2>&1
}
unrecord_links() {
  wine_run reg delete 'HKCU\Software\Wine\WineBrowser' /v Browsers /f >/dev/null 2>&1
  wine_run reg delete 'HKLM\Software\Classes\.log' /f >/dev/null 2>&1
  wine_run reg delete 'HKLM\Software\Classes\vorundalog' /f >/dev/null 2>&1
}
clear_links() { : >"$work/links.txt"; : >"$work/links.times"; }
last_link() { tail -n 1 "$work/links.txt"; }

# --- the window on the display --------------------------------------------------------

# The harness's start-up runs wineboot without a display; the desktop process it leaves
# behind for a few seconds would take the program's windows onto a desktop that no X
# display shows. wait_headless_desktop waits until it has gone, so that the first window
# starts a desktop on the virtual display.
headless_desktop() {
  local p
  for p in $(pgrep -f 'explorer.exe /desktop'); do
    tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "WINEPREFIX=$state/prefix" &&
      ! tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -q '^DISPLAY=' && return 0
  done
  return 1
}
wait_headless_desktop() {
  for _ in $(seq 1 300); do headless_desktop || break; sleep 0.1; done
  ! headless_desktop
}

# e2e_start_display: the prefix's wineserver and a virtual display of its own in DISPLAY,
# once the prefix's headless desktop has gone; then the link recorder. Aborts on failure.
e2e_start_display() {
  "$harness" "$state" start || exit 1
  "$harness" "$state" display-start || exit 1
  export DISPLAY=":$(cat "$state/display")"
  wait_headless_desktop || abort "the prefix's desktop runs without a display"
  record_links || abort "could not point the browser launcher at the recorder"
}

# The skin's places, from CONFIG's readable source.
cfg() { sed -n "s/^$1=//p" "$data/config.utf8.ini" | tr -d '\r'; }
# A text of a shipped language table, found whatever the letter case of its key, as the
# program finds it: text de-de connection Title.
text() {
  awk -v section="[$2]" -v key="$3" '
    { sub(/\r$/, "") }
    /^\[/ { inside = (tolower($0) == tolower(section)); next }
    inside && index($0, "=") { k = substr($0, 1, index($0, "=") - 1)
      if (tolower(k) == tolower(key)) { print substr($0, index($0, "=") + 1); exit } }' \
    "$data/strings_${1/-/_}.utf8.ini"
}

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
# find_window NAME SECONDS: the shown X window titled exactly NAME (a window that exists but
# is not shown yet takes no clicks).
find_window() {
  local w
  for _ in $(seq 1 $(($2 * 10))); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# answer WINDOW KEY...: keys pressed in a dialog (the focus follows the pointer).
answer() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  shift
  # The pointer leaves first: a pointer already inside the window gives it no enter event,
  # and without one the focus stays where it was.
  xdotool mousemove 0 0
  sleep 0.1
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
  sleep 0.3
  xdotool key --delay 100 "$@"
}
# The main window ($main)'s origin on the screen, into ox and oy.
origin() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$main")"
  ox=$X oy=$Y
}
# click X Y: a click at the main window's point (origin). The caller waits for what the
# click brings about (a picture with same or wait_picture, a link with wait_link, an exit
# code) before it looks or clicks again.
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) click 1; }
# click_control PREFIX [WIDTH_KEY HEIGHT_KEY]: the middle of the control that CONFIG places
# with PREFIX{X,Y,Width,Height}; controls without size keys of their own name them.
click_control() {
  local w=${2:-$1Width} h=${3:-$1Height}
  click $(($(cfg "$1X") + $(cfg "$w") / 2)) $(($(cfg "$1Y") + $(cfg "$h") / 2))
}
shot() { import -window root "$work/$1.png"; }
# wait_for SECONDS COMMAND...: runs COMMAND every tenth of a second until it succeeds;
# false when it did not within SECONDS.
wait_for() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
# pixel_is SHOT X Y PICTURE PX PY: the window's pixel (X, Y) in the screenshot SHOT is the
# picture's (PX, PY); why not in $work/why.
pixel_is() {
  python3 "$pixels" same "$work/$1.png" $((ox + $2)) $((oy + $3)) "$data/$4" "$5" "$6" >"$work/why"
}
# wait_picture SECONDS SHOT X Y PICTURE PX PY: true once the pixel shows, taking the
# screenshot SHOT again until it does; SHOT is then the screenshot that shows it.
wait_picture() {
  local seconds=$1
  shift
  pixel_is "$@" || wait_for "$seconds" shot_pixel_is "$@"
}
shot_pixel_is() { shot "$1" && pixel_is "$@"; }
# same SHOT X Y PICTURE PX PY WHAT: the window's pixel (X, Y) is the picture's (PX, PY),
# in SHOT or in a screenshot taken again within 10 s (what a click changes shows once the
# window has painted it).
same() {
  wait_picture 10 "$1" "$2" "$3" "$4" "$5" "$6" || fail "$7: $(cat "$work/why")"
}
# wait_link ADDRESS [SECONDS]: true once ADDRESS is the last address opened (10 s at most).
wait_link() { wait_for "${2:-10}" link_is "$1"; }
link_is() { [ "$(last_link)" = "$1" ]; }
# wait_links N [SECONDS]: true once N addresses have been opened (20 s at most: each goes
# through a start of Wine's browser launcher).
wait_links() { wait_for "${2:-20}" links_reached "$1"; }
links_reached() { [ "$(grep -c . "$work/links.txt")" -ge "$1" ]; }
# settled SHOT [SECONDS]: true once two screenshots in a row, a tenth of a second apart, are
# the same: whatever was being drawn is drawn. SHOT is then that screen. For what has no
# picture of its own to wait for (the system's dialogs and message boxes) and for records
# of a whole screen; false when the screen still changed after SECONDS (20 by default).
settled() {
  local end=$((SECONDS + ${2:-20})) last="" this
  while :; do
    import -window root "ppm:$work/settling.ppm" 2>/dev/null || return 1
    this=$(md5sum <"$work/settling.ppm")
    if [ "$this" = "$last" ]; then
      convert "$work/settling.ppm" "$work/$1.png"
      return
    fi
    [ "$SECONDS" -lt "$end" ] || return 1
    last=$this
    sleep 0.1
  done
}
close_window() { click $(($(cfg CloseButtonX) + 10)) $(($(cfg CloseButtonY) + 8)); }

# check_no_server LANG [ARGS...]: Vorunda.exe (with ARGS) against a port where no server
# listens shows the connection prompt of LANG before any main window; No ends it with 0.
check_no_server() {
  local language=$1 prompt code
  shift
  launch "$@" "-u=127.0.0.1:9"
  if prompt=$(find_window "$(text "$language" connection Title)" 60); then
    xdotool search --name "^$(text "$language" scanner WindowTitle)\$" >/dev/null 2>&1 &&
      fail "a main window exists before the connection prompt"
    answer "$prompt" n
    code=$(wait_exit 20)
    [ "$code" = 0 ] || fail "declining the connection prompt gave exit code $code, expected 0"
  else
    fail "no connection prompt without a server"
    wine_run taskkill /f /im Vorunda.exe >/dev/null 2>&1
  fi
}

# wait_results SECONDS: true once the results page shows (NextButton1's picture).
wait_results() {
  for _ in $(seq 1 "$1"); do
    shot results
    python3 "$pixels" same "$work/results.png" $((ox + $(cfg NextButton1X) + 1)) \
      $((oy + $(cfg NextButton1Y) + 1)) "$data/button.jpg" 1 1 >/dev/null && return 0
    sleep 1
  done
  return 1
}

pl_cleanup() {
  local pid
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  for pid in "${pl_pids[@]}"; do kill "$pid" 2>/dev/null; done
  pl_unplant
  unrecord_links
}

# e2e_finish: pl_cleanup, the prefix and its display stopped, the screenshots kept in
# STATE/screens for a look after the run, the scratch folder removed.
e2e_finish() {
  pl_cleanup
  "$harness" "$state" stop
  "$harness" "$state" display-stop
  mkdir -p "$state/screens" && cp "$work"/*.png "$state/screens/" 2>/dev/null
  rm -rf "$work"
}
