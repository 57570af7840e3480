# The keyboard's portable decisions: focus order, key commands, the list's moves.
vorunda_add_test(keyboard_model_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/keyboard_order_test.cpp ${CMAKE_CURRENT_LIST_DIR}/list_keys_test.cpp
  LIBS vorunda_ui_model)
