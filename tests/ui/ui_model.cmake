# The window's portable decisions: link addresses, control texts and flags, page changes.
vorunda_add_test(ui_model_test
  SOURCES redirect_links_test.cpp control_texts_test.cpp page_changes_test.cpp
    results_page_test.cpp
  LIBS vorunda_ui_model vorunda_scan vorunda_test_data_folder)
target_compile_definitions(ui_model_test PRIVATE VORUNDA_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
