# The INI reader, the language strings, the skin configuration and the shipped data.
vorunda_add_test(resources_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/resource_ini_test.cpp
  LIBS vorunda_resources)
target_compile_definitions(resources_test PRIVATE VORUNDA_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
