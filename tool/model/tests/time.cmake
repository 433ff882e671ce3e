velmora_add_test(tool_model_time_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/time/time_stamp_test.cpp
  LIBS velmora_tool_model)
if(TARGET tool_model_time_tests)
  target_include_directories(tool_model_time_tests PRIVATE ${CMAKE_SOURCE_DIR}/common/tests)
endif()
