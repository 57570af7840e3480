# The exit page's page changes, its preselected choice from the shipped skin and what
# Next does for each choice, natively.
vorunda_add_test(exit_page_model_test NATIVE_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exit_page_model_test.cpp
  LIBS vorunda_ui_model vorunda_test_data_folder)
if(TARGET exit_page_model_test)
  target_compile_definitions(exit_page_model_test PRIVATE VORUNDA_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()

# Under Wine on the virtual display: the exit page on the real main window, with a
# recorder registered for http in place of the browser.
vorunda_add_test(exit_page_win32_test WINDOWS_ONLY DISPLAY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exit_page_win32_test.cpp
  LIBS vorunda_ui)
if(TARGET exit_page_win32_test)
  vorunda_embed_resources(exit_page_win32_test)
  add_dependencies(exit_page_win32_test link_recorder)
endif()
