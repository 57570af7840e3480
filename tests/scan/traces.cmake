# The trace database: record readers, token table, container and loading.
vorunda_add_test(trace_record_test
  SOURCES trace_record_test.cpp
  LIBS vorunda_scan)
