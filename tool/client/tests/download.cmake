velmora_add_test(tool_client_download_tests LABEL tool_client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/download/project_download_test.cpp
  LIBS velmora_tool_client_test_support)
