# The results list: its portable decisions natively, the addresses it opens asked of a
# running update server, and the windows under Wine on the virtual display.
vorunda_add_test(list_view_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_view_model_test.cpp
  LIBS vorunda_ui_model)
vorunda_add_test(list_row_index_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_row_index_test.cpp
  LIBS vorunda_ui_model)

if(NOT WIN32 AND TARGET vorunda_server)
  vorunda_add_test(encyclopedia_address_server_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/encyclopedia_address_server_test.cpp
    LIBS vorunda_ui_model vorunda_server NATIVE_ONLY)
endif()

vorunda_add_test(list_view_win32_test WINDOWS_ONLY DISPLAY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/list_view_win32_test.cpp
  LIBS vorunda_ui)
if(TARGET list_view_win32_test)
  add_dependencies(list_view_win32_test link_recorder)
endif()

# The pages those clicks open, asked of the native build's update server.
if(WIN32 AND VORUNDA_TESTS)
  set(VORUNDA_NATIVE_BUILD ${CMAKE_SOURCE_DIR}/build/native CACHE PATH
      "Native build folder with vorunda-server and vorunda-sig")
  add_test(NAME list_links_open_server_pages
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/list_link_server.sh ${CMAKE_SOURCE_DIR} ${VORUNDA_NATIVE_BUILD}
                   ${VORUNDA_WINE_STATE} $<TARGET_FILE:list_view_win32_test>)
  # It runs the Wine test on the shared virtual display, so it takes that display's lock
  # like the other tests there: two list windows at once take each other's clicks.
  set_tests_properties(list_links_open_server_pages PROPERTIES
                       FIXTURES_REQUIRED "wine;display" RESOURCE_LOCK virtual_display
                       SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()

# Benchmark of one paint with a thousand detections beside its yardsticks; run by hand
# under Wine on a display (README, "The results list").
if(WIN32)
  add_executable(list_paint_bench ${CMAKE_CURRENT_LIST_DIR}/list_paint_bench.cpp)
  target_link_libraries(list_paint_bench PRIVATE vorunda_ui)
  target_include_directories(list_paint_bench PRIVATE ${CMAKE_SOURCE_DIR})
endif()
