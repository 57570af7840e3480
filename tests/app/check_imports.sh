#!/usr/bin/env bash
# Fails when a Windows executable imports anything but Windows system DLLs (a C++ runtime,
# the thread runtime or zlib as a DLL would have to travel beside it).
set -u
objdump=$1
exe=$2
allowed='^(kernel32|user32|gdi32|msimg32|advapi32|shell32|ole32|oleaut32|comdlg32|comctl32|version|ws2_32|psapi|msvcrt|mstask|uuid|shlwapi|ntdll|crypt32|bcrypt|secur32|rpcrt4|imm32|winmm|userenv)\.dll$'
names=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$names" ] || { echo "no imports read from $exe"; exit 1; }
bad=0
while read -r dll; do
  lower=$(tr 'A-Z' 'a-z' <<<"$dll")
  if ! grep -Eq "$allowed" <<<"$lower"; then
    echo "not a Windows system DLL: $dll"
    bad=1
  fi
done <<<"$names"
echo "imports: $(tr '\n' ' ' <<<"$names")"
exit $bad
