velmora_add_test(tool_model_protocol_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/protocol/protocol_description_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/protocol/shipped_descriptions_test.cpp
  LIBS velmora_tool_model velmora_driver_framework)
if(TARGET tool_model_protocol_tests)
  target_include_directories(tool_model_protocol_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_dependencies(tool_model_protocol_tests program_data)
endif()
