# Message digests: published vectors everywhere (also under Wine); OpenSSL as the
# reference natively; the side-by-side benchmark natively.
vorunda_add_test(digests_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/digests_test.cpp
  LIBS vorunda_scan)

if(NOT WIN32)
  find_package(OpenSSL REQUIRED)
  vorunda_add_test(digests_openssl_test NATIVE_ONLY
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/digests_openssl_test.cpp
    LIBS vorunda_scan OpenSSL::Crypto)
endif()

if(VORUNDA_BENCHMARKS AND NOT WIN32)
  find_package(benchmark REQUIRED)
  find_package(OpenSSL REQUIRED)
  add_executable(digests_benchmark ${CMAKE_CURRENT_LIST_DIR}/digests_benchmark.cpp)
  target_link_libraries(digests_benchmark PRIVATE vorunda_scan OpenSSL::Crypto benchmark::benchmark)
  target_include_directories(digests_benchmark PRIVATE ${CMAKE_SOURCE_DIR})
endif()
