# The signature tool run as a program on files the test makes.
vorunda_add_test(sig_tool_test NATIVE_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/sig_tool_test.cpp
  LIBS vorunda_scan vorunda_sig_pieces)
if(NOT WIN32 AND VORUNDA_TESTS)
  add_dependencies(sig_tool_test vorunda-sig)
  target_compile_definitions(sig_tool_test PRIVATE VORUNDA_SIG_TOOL="$<TARGET_FILE:vorunda-sig>")
endif()
