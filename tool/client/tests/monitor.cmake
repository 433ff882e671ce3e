velmora_add_test(tool_client_monitor_tests LABEL tool_client
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/monitor/task_queue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor/frame_log_task_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/monitor/monitor_polls_test.cpp
  LIBS velmora_tool_client_test_support)
if(TARGET tool_client_monitor_tests)
  target_include_directories(tool_client_monitor_tests PRIVATE ${CMAKE_SOURCE_DIR}/tool/model/tests)
endif()
