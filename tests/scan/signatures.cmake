# File signatures: hand-made images natively, digests checked against OpenSSL.
if(NOT WIN32)
  find_package(OpenSSL REQUIRED)
  vorunda_add_test(file_signatures_test NATIVE_ONLY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/file_signatures_test.cpp
    LIBS vorunda_scan OpenSSL::Crypto)
endif()

vorunda_add_fuzzer(first_section_region_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/first_section_region_fuzzer.cpp
  LIBS vorunda_scan
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/first_section_region)

# Under Wine: the scan's signatures of this process's modules against the signature tool
# and the system's own digests.
vorunda_add_test(signatures_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/signatures_win32_test.cpp
  LIBS vorunda_scan)
if(WIN32 AND VORUNDA_TESTS)
  add_dependencies(signatures_win32_test vorunda-sig)
  target_compile_definitions(signatures_win32_test PRIVATE VORUNDA_SIG_TOOL="$<TARGET_FILE:vorunda-sig>")
endif()

# The signature pass against OpenSSL over real PE files (not part of the test run).
if(VORUNDA_BENCHMARKS AND NOT WIN32)
  find_package(benchmark REQUIRED)
  add_executable(signatures_benchmark ${CMAKE_CURRENT_LIST_DIR}/signatures_benchmark.cpp)
  target_link_libraries(signatures_benchmark PRIVATE vorunda_scan OpenSSL::Crypto benchmark::benchmark)
  target_include_directories(signatures_benchmark PRIVATE ${CMAKE_SOURCE_DIR})
endif()
