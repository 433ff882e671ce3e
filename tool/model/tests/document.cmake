velmora_add_test(tool_model_document_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/document/doc_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document/doc_nodes_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document/doc_links_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/document/doc_monitor_test.cpp
  LIBS velmora_tool_model velmora_test_headers)
if(TARGET tool_model_document_tests)
  target_include_directories(tool_model_document_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/common/tests)
  target_compile_definitions(tool_model_document_tests PRIVATE
    PROJECT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/projectfile/fixtures")
  add_dependencies(tool_model_document_tests program_data)
endif()
