# The online lookup: the document and its POST, the reply reader, and both exchanges
# against scripted servers on loopback (natively and under Wine).
vorunda_add_test(lookup_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup_request_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/reply_reader_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/version_reply_test.cpp
  LIBS vorunda_lookup)

vorunda_add_test(lookup_exchange_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/script_server.cpp
  LIBS vorunda_lookup)

vorunda_add_fuzzer(reply_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reply_reader_fuzzer.cpp
  LIBS vorunda_lookup
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/reply_reader)

vorunda_add_fuzzer(version_reply_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_reply_fuzzer.cpp
  LIBS vorunda_lookup
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/version_reply)

# Reading a reply of many names, beside a split-and-hash yardstick (not part of the test run).
if(VORUNDA_BENCHMARKS AND NOT WIN32)
  find_package(benchmark REQUIRED)
  add_executable(reply_benchmark ${CMAKE_CURRENT_LIST_DIR}/reply_benchmark.cpp)
  target_link_libraries(reply_benchmark PRIVATE vorunda_lookup benchmark::benchmark)
  target_include_directories(reply_benchmark PRIVATE ${CMAKE_SOURCE_DIR})
endif()
