velmora_add_test(tool_model_log_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/log/event_log_test.cpp
  LIBS velmora_tool_model)
if(TARGET tool_model_log_tests)
  target_include_directories(tool_model_log_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
