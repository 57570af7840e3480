# The scan log's text and the rescan reminder's arithmetic and order of calls, natively,
# with the shipped string tables.
vorunda_add_test(reports_test NATIVE_ONLY
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scan_log_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rescan_reminder_test.cpp
  LIBS vorunda_reports vorunda_test_data_folder)
if(TARGET reports_test)
  target_compile_definitions(reports_test PRIVATE VORUNDA_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()
