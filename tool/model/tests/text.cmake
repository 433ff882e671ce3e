velmora_add_test(tool_model_text_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text/split_string_test.cpp
  LIBS velmora_tool_model)
