# The INI reader, the language strings, the skin configuration and the shipped data.
vorunda_add_test(resources_test NATIVE_ONLY
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/resource_ini_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ui_strings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/skin_config_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/data_folder_resources_test.cpp
  LIBS vorunda_resources vorunda_app vorunda_test_data_folder)  # app: languages on the command line
if(TARGET resources_test)
  target_compile_definitions(resources_test PRIVATE VORUNDA_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()

vorunda_add_fuzzer(resource_ini_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource_ini_fuzz.cpp
  LIBS vorunda_resources
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/resource_ini)

# Under Wine, with data/vorunda.rc embedded in the test program itself.
vorunda_add_test(resources_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/resources_win32_test.cpp
  LIBS vorunda_resources vorunda_test_data_folder)
if(TARGET resources_win32_test)
  vorunda_embed_resources(resources_win32_test)
  target_compile_definitions(resources_win32_test PRIVATE VORUNDA_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()
