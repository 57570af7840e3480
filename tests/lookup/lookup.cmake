# The online lookup: the document and its POST, the reply reader, and both exchanges
# against scripted servers on loopback (natively and under Wine).
vorunda_add_test(lookup_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup_request_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/reply_reader_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/version_reply_test.cpp
  LIBS vorunda_lookup)

vorunda_add_test(lookup_exchange_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/script_server.cpp
  LIBS vorunda_lookup)

vorunda_add_fuzzer(reply_reader_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/reply_reader_fuzzer.cpp
  LIBS vorunda_lookup
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/reply_reader)

vorunda_add_fuzzer(version_reply_fuzzer
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_reply_fuzzer.cpp
  LIBS vorunda_lookup
  CORPUS ${CMAKE_CURRENT_LIST_DIR}/corpus/version_reply)
