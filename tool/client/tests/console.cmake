velmora_add_test(tool_client_console_tests LABEL tool_client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/console/child_console_test.cpp ${CMAKE_CURRENT_LIST_DIR}/console/ping_command_test.cpp
  LIBS velmora_tool_client)
