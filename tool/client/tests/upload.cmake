velmora_add_test(tool_client_upload_tests LABEL tool_client
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/upload/upload_packets_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/upload/project_upload_test.cpp
  LIBS velmora_tool_client_test_support)
