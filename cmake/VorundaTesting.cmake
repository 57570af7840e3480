# Helpers that declare unit tests, Windows tests and fuzz targets the same way everywhere.
#
#   vorunda_add_test(NAME SOURCES ... LIBS ... [WINDOWS_ONLY] [NATIVE_ONLY] [DISPLAY])
#     A GoogleTest program. Natively its cases are discovered into ctest; for Windows it
#     is one ctest entry run under Wine (CMake's cross-compiling emulator) inside the
#     test prefix that the "wine" fixture keeps running; DISPLAY asks for the virtual
#     display as well.
#
#   vorunda_add_fuzzer(NAME SOURCES ... LIBS ... CORPUS DIR)
#     A libFuzzer target. With VORUNDA_FUZZ it is linked with -fsanitize=fuzzer; otherwise
#     with a small driver that feeds it each file given. Either way the normal test run
#     replays its seed corpus.

if(WIN32)
  # Windows programs of this build run under Wine in the build's own test prefix.
  set(VORUNDA_HARNESS ${CMAKE_SOURCE_DIR}/tests/wine/harness.sh)
  set(VORUNDA_WINE_STATE ${CMAKE_BINARY_DIR}/wine)
  configure_file(${CMAKE_SOURCE_DIR}/tests/wine/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
endif()

if(VORUNDA_TESTS)
  if(WIN32)
    if(NOT TARGET GTest::gtest_main)
      set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
      set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
      set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
      add_subdirectory(${VORUNDA_GOOGLETEST_SOURCE}/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    endif()
  else()
    find_package(GTest REQUIRED)
    include(GoogleTest)
  endif()
endif()

function(vorunda_add_test name)
  cmake_parse_arguments(T "WINDOWS_ONLY;NATIVE_ONLY;DISPLAY" "" "SOURCES;LIBS;TEST_PROPERTIES" ${ARGN})
  if(T_WINDOWS_ONLY AND NOT WIN32)
    return()
  endif()
  if(T_NATIVE_ONLY AND WIN32)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(WIN32)
    # One ctest entry per program: its main reports skipped cases in a line of its own.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/gtest_skip_main.cpp)
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest)
    add_test(NAME ${name} COMMAND ${name})
    set(fixtures wine)
    if(T_DISPLAY)
      list(APPEND fixtures display)
    endif()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}" TIMEOUT 600
                         SKIP_REGULAR_EXPRESSION "vorunda-test: [0-9]+ of [0-9]+ tests skipped, none failed")
    if(T_DISPLAY)
      # The tests on the virtual display share one screen and read pixels back from it:
      # run one at a time, so no other test's window covers what one reads.
      set_tests_properties(${name} PROPERTIES RESOURCE_LOCK virtual_display)
    endif()
  else()
    # Each case is an entry of its own; the discovery marks GoogleTest's skips.
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
    if(T_TEST_PROPERTIES)
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${T_TEST_PROPERTIES})
    else()
      gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
    endif()
  endif()
endfunction()

function(vorunda_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(WIN32)
    return()
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  if(VORUNDA_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${name}_replay COMMAND ${name} -runs=0 ${F_CORPUS})
    set_property(GLOBAL APPEND PROPERTY VORUNDA_FUZZERS "${name} $<TARGET_FILE:${name}> ${F_CORPUS}")
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fuzz_replay_main.cpp)
    add_test(NAME ${name}_replay COMMAND ${name} ${F_CORPUS})
  endif()
endfunction()
