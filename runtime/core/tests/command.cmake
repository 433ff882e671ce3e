velmora_add_test(runtime_command_tests LABEL runtime_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command/command_queue_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/command/master_writes_test.cpp
  LIBS velmora_runtime_core)
