#!/usr/bin/env bash
# The Wine side of the test harness. Every call names the harness state folder (under the
# build folder): it holds the 64-bit Wine prefix, created once and reused, and the number
# of the virtual display while one runs.
#
#   harness.sh STATE start          create the prefix if needed, start a persistent wineserver
#   harness.sh STATE stop           stop the wineserver (and with it every Wine process)
#   harness.sh STATE display-start  start Xvfb on a free display number
#   harness.sh STATE display-stop   stop that Xvfb
#   harness.sh STATE run PROGRAM... run a Windows program in the prefix
#   harness.sh STATE run-shown PROGRAM...  the same on the caller's own display ($DISPLAY)
#   harness.sh STATE run-test PROGRAM...
#                                   "run" for ctest (its emulator): the output reaches
#                                   ctest, but no Wine process left behind holds its pipe
#   harness.sh STATE wait-running PID NAME
#                                   wait until the process PID (a "run" started in the
#                                   background) is the Windows program NAME (.exe file name)
#
# STATE lies inside a build folder; that folder's tools.sh (written by CMake) names Wine.
set -u
state=$(realpath -m "$1")
action=$2
shift 2

tools="$(dirname "$state")/tools.sh"
if [ ! -f "$tools" ]; then
  echo "harness: $tools is missing; configure the Windows build first (scripts/build.sh win64)" >&2
  exit 2
fi
. "$tools"
WINE=$VORUNDA_WINE
WINESERVER=$VORUNDA_WINESERVER
if [ ! -x "$WINE" ] || [ ! -x "$WINESERVER" ]; then
  echo "harness: Wine not found (tools.sh names '$WINE'); bash scripts/install-deps.sh installs it" >&2
  exit 2
fi
export WINEPREFIX="$state/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Gecko or Mono downloads: the tests need neither, and there is no network for them.
export WINEDLLOVERRIDES="mscoree,mshtml="

# Wine without its 32-bit part leaves the 32-bit registry view of HKLM\Software without the
# values a 32-bit program reads its folders from, and SysWOW64 empty. 64-bit Windows has
# them: CurrentVersion names the x86 folders (ProgramFilesDir is "C:\Program Files (x86)")
# and Windows NT\CurrentVersion holds the same values as in the 64-bit view. Written once
# per prefix, so that the program sees what it sees on the machines users have.
write_32bit_view() {
  local marker="$WINEPREFIX/.vorunda-32bit-view"
  [ -f "$marker" ] && return 0
  local reg="$state/32bit-view.reg"
  # The plain string values of a key of the 64-bit view, as system.reg stores them
  # (the same escapes as a .reg file).
  string_values() {
    KEY="[$1]" awk 'index($0, ENVIRON["KEY"] " ") == 1 { on = 1; next }
                    on && /^$/ { exit }
                    on && /^"[^"]*"="/ { print }' "$WINEPREFIX/system.reg"
  }
  {
    printf 'REGEDIT4\n\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion]\n'
    string_values 'Software\\Microsoft\\Windows\\CurrentVersion' |
      grep -v '^"\(ProgramFilesDir\|CommonFilesDir\|ProgramW6432Dir\|CommonW6432Dir\)"='
    printf '"ProgramFilesDir"="C:\\\\Program Files (x86)"\n'
    printf '"CommonFilesDir"="C:\\\\Program Files (x86)\\\\Common Files"\n'
    printf '"ProgramW6432Dir"="C:\\\\Program Files"\n'
    printf '"CommonW6432Dir"="C:\\\\Program Files\\\\Common Files"\n\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Microsoft\\Windows NT\\CurrentVersion]\n'
    string_values 'Software\\Microsoft\\Windows NT\\CurrentVersion'
  } >"$reg"
  if ! grep -q '^"SystemRoot"=' "$reg"; then
    echo "harness: no Windows NT\\CurrentVersion values in $WINEPREFIX/system.reg" >&2
    return 1
  fi
  (unset DISPLAY; "$WINE" regedit /S "$(winepath_of "$reg")" </dev/null >/dev/null 2>&1) || {
    echo "harness: could not write the 32-bit registry view of $WINEPREFIX" >&2
    return 1
  }
  mkdir -p "$WINEPREFIX/drive_c/windows/syswow64"
  touch "$marker"
}

# Z: maps the Unix root in a Wine prefix.
winepath_of() { printf 'Z:%s' "$(realpath "$1" | tr / '\\')"; }

use_display() {
  if [ -f "$state/display" ]; then
    export DISPLAY=":$(cat "$state/display")"
  else
    unset DISPLAY
  fi
}

case "$action" in
  start)
    mkdir -p "$state"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      (unset DISPLAY; "$WINE" wineboot --init >/dev/null 2>&1)
      "$WINESERVER" -w
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "harness: could not create the Wine prefix $WINEPREFIX" >&2
        exit 1
      fi
    fi
    # The skin's face, Tahoma, as a Windows system has it: Debian's wine64 does not load
    # the fonts of fonts-wine from /usr/share/wine/fonts by itself (its programs then draw
    # in DejaVu Sans), but it loads every font in the prefix's Fonts folder.
    for font in /usr/share/wine/fonts/tahoma.ttf /usr/share/wine/fonts/tahomabd.ttf; do
      target="$WINEPREFIX/drive_c/windows/Fonts/${font##*/}"
      [ -f "$font" ] && [ ! -f "$target" ] && cp "$font" "$target"
    done
    # A persistent server: each test process then starts in a fraction of a second. The
    # prefix's services are started here too, with no output: started later by a test,
    # they would inherit its output pipe and keep ctest waiting for the pipe to close.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    # The prefix's desktop process, started here, chooses the display driver for every
    # later Wine process: started without the virtual display, the tests' windows would
    # be drawn nowhere (and read back black). So it gets the display when one runs.
    (use_display; "$WINE" wineboot </dev/null >/dev/null 2>&1)
    write_32bit_view || exit 1
    exit 0
    ;;
  stop)
    "$WINESERVER" -k >/dev/null 2>&1
    exit 0
    ;;
  display-start)
    mkdir -p "$state"
    for n in $(seq 91 140); do
      [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
      setsid Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp </dev/null >/dev/null 2>&1 &
      echo $! >"$state/xvfb.pid"
      for _ in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$n" ] && { echo "$n" >"$state/display"; exit 0; }
        sleep 0.05
      done
      kill "$(cat "$state/xvfb.pid")" 2>/dev/null
    done
    echo "harness: no virtual display could be started" >&2
    exit 1
    ;;
  display-stop)
    [ -f "$state/xvfb.pid" ] && kill "$(cat "$state/xvfb.pid")" 2>/dev/null
    rm -f "$state/display" "$state/xvfb.pid"
    exit 0
    ;;
  run)
    use_display
    exec "$WINE" "$@"
    ;;
  run-test)
    # ctest waits until every holder of a test's output pipe has closed it. A Wine process
    # started in passing while a test runs (a service, a desktop) outlives the test and
    # would keep ctest waiting until the test's timeout. So the program writes to a file,
    # which is streamed to ctest until the program itself has ended.
    use_display
    output=$(mktemp "$state/test-output.XXXXXX") || exit 1
    trap 'rm -f "$output"' EXIT
    "$WINE" "$@" >"$output" 2>&1 &
    program=$!
    tail -n +1 -s 0.1 -f --pid="$program" "$output"
    wait "$program"
    exit $?
    ;;
  run-shown)
    exec "$WINE" "$@"
    ;;
  wait-running)
    # Wine replaces the command line of the process it started with the program's own, so
    # the process is the program once its first argument names it. Only this pid is
    # looked at, never other processes of the machine.
    pid=$1
    name=$2
    for _ in $(seq 1 150); do
      first=""
      IFS= read -r -d '' first <"/proc/$pid/cmdline" 2>/dev/null
      case "$first" in
        *"$name") exit 0 ;;
      esac
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.2
    done
    echo "harness: process $pid did not become $name" >&2
    exit 1
    ;;
  *)
    echo "harness: unknown action $action" >&2
    exit 2
    ;;
esac
