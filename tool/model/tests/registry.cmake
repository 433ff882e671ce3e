velmora_add_test(tool_model_registry_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/registry/modbus_registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/registry/address_claim_test.cpp
  LIBS velmora_tool_model)
if(TARGET tool_model_registry_tests)
  target_include_directories(tool_model_registry_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
