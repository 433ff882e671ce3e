velmora_add_test(tool_client_transport_tests LABEL tool_client
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/transport/request_block_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transport/reply_reader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/transport/soap_post_test.cpp
  LIBS velmora_tool_client_test_support)
if(TARGET tool_client_transport_tests)
  target_include_directories(tool_client_transport_tests PRIVATE ${CMAKE_SOURCE_DIR}/common/tests)
endif()
