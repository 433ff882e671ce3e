velmora_add_test(tool_client_calls_tests LABEL tool_client
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/calls/request_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calls/reply_fields_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calls/base64_text_test.cpp
  LIBS velmora_tool_client_test_support)
