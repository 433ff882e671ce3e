velmora_add_test(tool_model_files_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/files/file_search_test.cpp
  LIBS velmora_tool_model)
