# Tag list exchange forms: clipboard records, CSV files and workbooks; the
# workbook tests read our exports with xlrd through the workbook test support;
# the node tests read the shipped protocol descriptions.
velmora_add_test(tool_model_exchange_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/exchange/tag_clipboard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/csv_exchange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/sheet_exchange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/node_exchange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/paste_interleaved_test.cpp
  LIBS velmora_tool_model velmora_workbook_test_support)
if(TARGET tool_model_exchange_tests)
  target_include_directories(tool_model_exchange_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_dependencies(tool_model_exchange_tests program_data)
endif()
