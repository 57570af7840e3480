vorunda_add_test(process_inventory_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_inventory_test.cpp
  LIBS vorunda_scan)
