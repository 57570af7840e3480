# vorunda_embed_resources(TARGET): compiles data/vorunda.rc into a Windows target, so the
# program and the console scanner carry the same embedded data, and rebuilds it whenever
# a file in data/ changes. The version (project(VERSION) in the top CMakeLists.txt, written
# nowhere else) reaches the script through a generated header and the manifest through
# data/vorunda.manifest.in; both land in the build's data/ folder, searched first.
string(REPLACE "." "," VORUNDA_VERSION_NUMBERS "${PROJECT_VERSION}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/data/vorunda_version.h
     CONTENT "#pragma once\n#define VORUNDA_VERSION_NUMBERS ${VORUNDA_VERSION_NUMBERS}\n#define VORUNDA_VERSION_TEXT \"${PROJECT_VERSION}\"\n")
configure_file(${CMAKE_SOURCE_DIR}/data/vorunda.manifest.in ${CMAKE_BINARY_DIR}/data/vorunda.manifest @ONLY)

function(vorunda_embed_resources target)
  set(rc ${CMAKE_SOURCE_DIR}/data/vorunda.rc)
  file(GLOB data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  list(REMOVE_ITEM data_files ${rc})
  list(APPEND data_files ${CMAKE_BINARY_DIR}/data/vorunda.manifest ${CMAKE_BINARY_DIR}/data/vorunda_version.h)
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${data_files}")
  target_sources(${target} PRIVATE ${rc})
  target_include_directories(${target} PRIVATE ${CMAKE_BINARY_DIR}/data ${CMAKE_SOURCE_DIR}/data)
endfunction()
