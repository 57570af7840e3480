# Trace checks: natively with recording doubles, and under Wine against planted traces in
# the real registry and file system.
vorunda_add_test(trace_checks_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trace_checks_test.cpp
  LIBS vorunda_scan)


vorunda_add_test(trace_checks_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trace_checks_win32_test.cpp
  LIBS vorunda_scan)
