# The yardstick of scripts/measure-window.sh: a minimal 800 x 575 Win32 window.
if(WIN32)
  add_executable(minimal_window WIN32 ${CMAKE_CURRENT_LIST_DIR}/minimal_window.cpp)
endif()
