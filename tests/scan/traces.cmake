# The trace database: record readers, token table, container and loading.
vorunda_add_test(traces_test
  SOURCES trace_record_test.cpp trace_database_test.cpp
  LIBS vorunda_scan)

vorunda_add_fuzzer(trace_container_fuzzer
  SOURCES trace_container_fuzzer.cpp
  LIBS vorunda_scan
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trace_container)
if(TARGET trace_container_fuzzer)
  # Mutated containers never carry a matching digest: let them reach the section table
  # and zlib all the same.
  target_compile_definitions(trace_container_fuzzer PRIVATE TRACE_FUZZ_SKIP_DIGEST)
endif()

vorunda_add_fuzzer(trace_record_fuzzer
  SOURCES trace_record_fuzzer.cpp
  LIBS vorunda_scan
  CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trace_record)
