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
