velmora_add_test(tool_client_settings_tests LABEL tool_client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings/network_address_check_test.cpp
  LIBS velmora_tool_client)
