# Detection list, counters, progress feeds and the observer aid; the concurrency test also
# runs in the sanitizer build.
vorunda_add_test(detections_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/detections_test.cpp
  LIBS vorunda_scan)
