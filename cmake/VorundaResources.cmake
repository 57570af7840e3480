# vorunda_embed_resources(TARGET): compiles data/vorunda.rc into a Windows target, so the
# program and the console scanner carry the same embedded data, and rebuilds it whenever
# a file in data/ changes.
function(vorunda_embed_resources target)
  set(rc ${CMAKE_SOURCE_DIR}/data/vorunda.rc)
  file(GLOB data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
  list(REMOVE_ITEM data_files ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${data_files}")
  target_sources(${target} PRIVATE ${rc})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/data)
endfunction()
