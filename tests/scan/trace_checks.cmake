# Trace checks: natively with recording doubles, and under Wine against planted traces in
# the real registry and file system.
vorunda_add_test(trace_checks_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trace_checks_test.cpp
  LIBS vorunda_scan)

vorunda_add_test(listed_tree_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/listed_tree_test.cpp
  LIBS vorunda_scan)


vorunda_add_test(trace_checks_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trace_checks_win32_test.cpp
  LIBS vorunda_trace_container_writer)

# Benchmarks of the trace phase over the shipped records: natively with doubles (Google
# Benchmark), and for Windows a plain program that times the phase and the bare system
# calls side by side under Wine (run by hand, not by ctest).
if(WIN32)
  add_executable(trace_phase_bench_win32 ${CMAKE_CURRENT_LIST_DIR}/trace_phase_bench_win32.cpp)
  target_link_libraries(trace_phase_bench_win32 PRIVATE vorunda_scan)
elseif(VORUNDA_BENCHMARKS)
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    add_executable(trace_phase_bench ${CMAKE_CURRENT_LIST_DIR}/trace_phase_bench.cpp)
    target_link_libraries(trace_phase_bench PRIVATE vorunda_scan benchmark::benchmark)
    target_compile_definitions(trace_phase_bench PRIVATE
      VORUNDA_TRACE_CONTAINER="${CMAKE_SOURCE_DIR}/data/traces.bin")
  endif()
endif()

# The checks by listing beside the per-trace checks, over random trees in the prefix.
vorunda_add_test(trace_listing_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trace_listing_win32_test.cpp
  LIBS vorunda_scan)
