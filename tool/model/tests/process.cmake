# Ending and starting programs: a /proc tree made by the test, stand-in
# programs the test starts, and the real VelmoraRunTime serving a project.
velmora_add_test(tool_model_process_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/process/process_kill_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/process/local_runtime_test.cpp
  LIBS velmora_tool_model velmora_runtime_test_support)
if(TARGET tool_model_process_tests)
  target_include_directories(tool_model_process_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  add_dependencies(tool_model_process_tests VelmoraRunTime slavekit netmbap)
endif()
