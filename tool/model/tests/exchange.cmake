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
    ${CMAKE_CURRENT_LIST_DIR}/exchange/type_names_import_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange/register_kind_import_test.cpp
  LIBS velmora_tool_model velmora_workbook_test_support)
if(TARGET tool_model_exchange_tests)
  target_include_directories(tool_model_exchange_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_dependencies(tool_model_exchange_tests program_data)
endif()
# Hostile text imported, saved, and the file read back by the tool's model, the
# runtime's project loader and a strict XML reader (python3's expat).
velmora_add_test(tool_model_hostile_text_tests LABEL tool_model
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/exchange/hostile_text_round_trip_test.cpp
  LIBS velmora_tool_model velmora_workbook_test_support velmora_runtime_core)
if(TARGET tool_model_hostile_text_tests)
  target_include_directories(tool_model_hostile_text_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/common/tests)
  add_dependencies(tool_model_hostile_text_tests program_data)
endif()
