#!/usr/bin/env bash
# Configures and builds one of the project's build folders under build/:
#   native   g++: portable libraries, unit tests, tools, server, benchmarks
#   sanitize clang with ASan and UBSan: the same tests, plus libFuzzer targets
#   win64    MinGW-w64 x86_64: Vorunda.exe, the console scanner and the Windows tests
#   win32    MinGW-w64 i686: the same programs, compiled and linked only
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=$1
shift
jobs=$(nproc)
case "$kind" in
  native)   args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORUNDA_TESTS=ON) ;;
  sanitize) args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                  -DVORUNDA_SANITIZE=ON -DVORUNDA_FUZZ=ON -DVORUNDA_BENCHMARKS=OFF -DVORUNDA_TESTS=ON) ;;
  win64)    args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release -DVORUNDA_TESTS=ON) ;;
  win32)    args=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release
                  -DVORUNDA_TESTS=OFF) ;;
  *) echo "build.sh: unknown build $kind (native, sanitize, win64, win32)" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$kind" "${args[@]}" "$@" >/dev/null
cmake --build "$root/build/$kind" -j"$jobs" -- --no-print-directory -s
