velmora_add_test(tool_model_nodes_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/nodes/node_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nodes/device_node_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/nodes/node_clipboard_test.cpp
  LIBS velmora_tool_model)
if(TARGET tool_model_nodes_tests)
  target_include_directories(tool_model_nodes_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_dependencies(tool_model_nodes_tests program_data)
endif()
