# The function catalogue and the syntax check on the script engine.
velmora_add_test(tool_model_scriptcheck_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/scriptcheck/function_catalogue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scriptcheck/script_syntax_check_test.cpp
  LIBS velmora_tool_model)
if(TARGET tool_model_scriptcheck_tests)
  target_include_directories(tool_model_scriptcheck_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_dependencies(tool_model_scriptcheck_tests program_data)
endif()
