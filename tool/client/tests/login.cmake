velmora_add_test(tool_client_login_tests LABEL tool_client
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/login/gateway_accounts_test.cpp
  LIBS velmora_tool_client)
if(TARGET tool_client_login_tests)
  target_include_directories(tool_client_login_tests PRIVATE ${CMAKE_SOURCE_DIR}/common/tests)
endif()
