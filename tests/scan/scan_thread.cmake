# The scan thread's whole pass with doubles and a scripted server.
vorunda_add_test(scan_thread_test NATIVE_ONLY
  SOURCES scan_thread_test.cpp ${CMAKE_SOURCE_DIR}/tests/lookup/script_server.cpp
  LIBS vorunda_scan_thread vorunda_console)
