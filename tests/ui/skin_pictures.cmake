# The skin's pictures and fonts: the size-record rules natively; under Wine the shipped
# pictures decoded from the test program's own resources, compared with ImageMagick's
# decoding of the same files, and the fonts.
vorunda_add_test(skin_picture_records_test NATIVE_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/skin_picture_records_test.cpp
  LIBS vorunda_ui_model vorunda_test_data_folder)
if(TARGET skin_picture_records_test)
  target_compile_definitions(skin_picture_records_test PRIVATE VORUNDA_DATA_DIR="${CMAKE_SOURCE_DIR}/data")
endif()

vorunda_add_test(skin_images_win32_test WINDOWS_ONLY DISPLAY
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/skin_images_win32_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/not_a_picture.rc
  LIBS vorunda_ui)
if(TARGET skin_images_win32_test)
  vorunda_embed_resources(skin_images_win32_test)
  file(GLOB pictures CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.jpg)
  set(samples ${CMAKE_CURRENT_BINARY_DIR}/picture_samples.h)
  add_custom_command(OUTPUT ${samples}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/picture_samples.sh ${CMAKE_SOURCE_DIR}/data ${samples}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/picture_samples.sh ${pictures}
    COMMENT "Sampling the shipped pictures with ImageMagick")
  target_sources(skin_images_win32_test PRIVATE ${samples})
  target_include_directories(skin_images_win32_test PRIVATE ${CMAKE_CURRENT_BINARY_DIR}
                                                            ${CMAKE_CURRENT_LIST_DIR})
endif()

# The owner types of fonts, brushes, pens, bitmaps, memory device contexts and COM.
vorunda_add_test(owners_win32_test WINDOWS_ONLY DISPLAY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/owners_win32_test.cpp
  LIBS vorunda_ui)

# The control table: one row per control, complete against the skin's keys.
vorunda_add_test(control_table_win32_test WINDOWS_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/control_table_win32_test.cpp
  LIBS vorunda_ui)
