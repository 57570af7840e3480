# Under Wine on the virtual display: the Save dialog of the save-log link in the three
# languages of the tables embedded in the test, the written file, the overwrite prompt and
# the message for a file that cannot be written.
vorunda_add_test(scan_log_file_win32_test WINDOWS_ONLY DISPLAY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scan_log_file_win32_test.cpp
  LIBS vorunda_ui)
if(TARGET scan_log_file_win32_test)
  vorunda_embed_resources(scan_log_file_win32_test)
endif()
