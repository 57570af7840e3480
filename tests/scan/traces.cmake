# The trace database: record readers, token table, container and loading.
vorunda_add_test(traces_test
  SOURCES trace_record_test.cpp trace_database_test.cpp
  LIBS vorunda_trace_container_writer)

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

# The shipped container: natively the committed file; for Windows the resource of the
# built program, checked against the clean registry and file system of the test prefix.
vorunda_add_test(traces_shipped_test
  SOURCES traces_shipped_test.cpp
  LIBS vorunda_scan)
if(WIN32)
  add_dependencies(traces_shipped_test Vorunda)
  target_compile_definitions(traces_shipped_test PRIVATE VORUNDA_EXE="$<TARGET_FILE:Vorunda>")
else()
  target_compile_definitions(traces_shipped_test PRIVATE
    VORUNDA_TRACES_BIN="${CMAKE_SOURCE_DIR}/data/traces.bin")
endif()
