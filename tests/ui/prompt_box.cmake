# Under Wine on the virtual display: the yes/no prompts' buttons, message and icon in the
# three languages of the tables embedded in the test, answered by click and by letter.
vorunda_add_test(prompt_box_win32_test WINDOWS_ONLY DISPLAY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/prompt_box_win32_test.cpp
  LIBS vorunda_ui)
if(TARGET prompt_box_win32_test)
  vorunda_embed_resources(prompt_box_win32_test)
endif()
