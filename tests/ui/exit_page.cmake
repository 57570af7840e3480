# The exit page's page changes, its preselected choice from the shipped skin and what
# Next does for each choice, natively.
vorunda_add_test(exit_page_model_test NATIVE_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exit_page_model_test.cpp
  LIBS vorunda_ui_model)
if(TARGET exit_page_model_test)
  target_compile_definitions(exit_page_model_test PRIVATE VORUNDA_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()
