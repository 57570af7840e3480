# The outside programs and sources that the build, the tests and the scripts call, found
# here once. Each build folder gets a tools.sh with the same paths for the shell scripts
# (tests/wine/harness.sh, the end-to-end test, scripts/measure-scan.sh).
#
#   VORUNDA_PYTHON            python3 (data generator, end-to-end test, measurements)
#   VORUNDA_WINE              wine64 and wineserver (Windows builds with tests)
#   VORUNDA_WINESERVER
#   VORUNDA_GOOGLETEST_SOURCE Debian's GoogleTest sources, built with the cross compiler
#   VORUNDA_CHROMIUM          headless Chromium for the browser tests (native tests); when it
#                             is missing those tests fail and say so, since the install step
#                             provides it
set(VORUNDA_MISSING_HINT "bash scripts/install-deps.sh installs it")

function(vorunda_require_program var description)
  find_program(${var} ${ARGN})
  if(NOT ${var})
    message(FATAL_ERROR "${description} not found; ${VORUNDA_MISSING_HINT}")
  endif()
endfunction()

# Debian's own interpreter first, before any other python3 on the PATH.
vorunda_require_program(VORUNDA_PYTHON "python3 (Debian package python3)" NAMES python3 HINTS /usr/bin NO_CMAKE_FIND_ROOT_PATH)

if(VORUNDA_TESTS)
  if(WIN32)
    # find_file, not find_program: a Windows target makes find_program look for .exe names.
    find_file(VORUNDA_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    find_file(VORUNDA_WINESERVER wineserver PATHS /usr/lib/wine NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT VORUNDA_WINE OR NOT VORUNDA_WINESERVER)
      message(FATAL_ERROR "wine64 and wineserver (Debian package wine64) not found; ${VORUNDA_MISSING_HINT}")
    endif()
    find_path(VORUNDA_GOOGLETEST_SOURCE googletest/CMakeLists.txt PATHS /usr/src/googletest
              NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
    if(NOT VORUNDA_GOOGLETEST_SOURCE)
      message(FATAL_ERROR "GoogleTest sources (Debian package googletest) not found; ${VORUNDA_MISSING_HINT}")
    endif()
  else()
    find_program(VORUNDA_CHROMIUM NAMES chromium chromium-browser)
    if(NOT VORUNDA_CHROMIUM)
      message(WARNING "chromium not found; the browser tests will fail. ${VORUNDA_MISSING_HINT}")
      set(VORUNDA_CHROMIUM "")
    endif()
  endif()
endif()

# A program not looked for in this build is written as an empty path.
set(tools_text "# Written by CMake (cmake/VorundaTools.cmake): the programs this build's scripts call.\n")
foreach(tool VORUNDA_PYTHON VORUNDA_WINE VORUNDA_WINESERVER)
  set(path "")
  if(${tool})
    set(path "${${tool}}")
  endif()
  string(APPEND tools_text "${tool}='${path}'\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/tools.sh "${tools_text}")
