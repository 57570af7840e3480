# Under Wine: the file-time conversions against the system's, and the reminder through the
# real Task Scheduler 1.0 interfaces, read back from the scheduler and its folder.
vorunda_add_test(reminder_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reminder_win32_test.cpp
  LIBS vorunda_reports)

vorunda_add_test(scan_log_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_log_win32_test.cpp
  LIBS vorunda_reports)
