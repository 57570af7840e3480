vorunda_add_test(process_inventory_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_inventory_test.cpp
  LIBS vorunda_scan)

# Under Wine: the inventory of the running system, including a probe process started by
# the test that loads a DLL of its own.
vorunda_add_test(inventory_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/inventory_win32_test.cpp
  LIBS vorunda_scan)
if(WIN32 AND VORUNDA_TESTS)
  add_library(inventory_probe_lib SHARED ${CMAKE_CURRENT_LIST_DIR}/inventory_probe_dll.cpp)
  set_target_properties(inventory_probe_lib PROPERTIES PREFIX "" OUTPUT_NAME InventoryProbeLib
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  add_executable(inventory_probe ${CMAKE_CURRENT_LIST_DIR}/inventory_probe.cpp)
  set_target_properties(inventory_probe PROPERTIES OUTPUT_NAME InventoryProbe
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(inventory_probe PRIVATE inventory_probe_lib)
  add_dependencies(inventory_win32_test inventory_probe)
endif()
