#!/usr/bin/env bash
# A Windows test program may leave a Wine process behind that still holds its output. The
# ctest emulator must return when the program ends, with the program's output and exit
# code, and nothing the stray process writes afterwards.
#   stray_process_test.sh WINE_RUN SCRATCH
set -u
wine_run=$1
scratch=$2
mkdir -p "$scratch"
stray="$scratch/stray.bat"
printf '@ping -n 6 127.0.0.1 >nul\r\n@echo late\r\n' >"$stray"
windows_path="Z:$(realpath "$stray" | tr / '\\')"

# cmd starts the batch file in the background (it inherits cmd's output), says "early" and
# ends with code 3 while the batch file still waits.
output=$("$wine_run" cmd /c start /b cmd /c "$windows_path" \& echo early \& exit 3)
code=$?
status=0
[ "$code" = 3 ] || { echo "exit code $code, expected 3"; status=1; }
grep -q early <<<"$output" || { echo "the program's own output is missing: $output"; status=1; }
if grep -q late <<<"$output"; then
  echo "the emulator waited for the process the program left behind"
  status=1
fi
[ $status -eq 0 ] && echo "the emulator returned with the program"
exit $status
