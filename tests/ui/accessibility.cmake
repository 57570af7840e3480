# Under Wine on the virtual display: every control's role, name and state as an assistive
# program reads them, in English and German, and the announcements of their changes.
vorunda_add_test(accessibility_win32_test WINDOWS_ONLY DISPLAY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/accessibility_win32_test.cpp
  LIBS vorunda_ui uuid oleacc)
if(TARGET accessibility_win32_test)
  vorunda_embed_resources(accessibility_win32_test)
endif()
