velmora_add_test(tool_model_script_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/script/script_list_test.cpp
  LIBS velmora_tool_model)
