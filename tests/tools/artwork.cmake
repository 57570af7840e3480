# The artwork generator and the pictures it made for data/.
if(NOT WIN32)
  add_test(NAME artwork_shipped_pictures_reproducible
           COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/artwork_shipped.sh
                   ${CMAKE_SOURCE_DIR}/tools/artwork/make-artwork.sh ${CMAKE_SOURCE_DIR}/data)
endif()
