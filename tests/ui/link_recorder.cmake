# Stands in for the browser in the window tests (tests/ui/http_recorder.h): registered for
# http while a test clicks, it records each address it is given.
if(WIN32 AND VORUNDA_TESTS)
  add_executable(link_recorder WIN32 ${CMAKE_CURRENT_LIST_DIR}/link_recorder.cpp)
  target_link_libraries(link_recorder PRIVATE shell32)
endif()
