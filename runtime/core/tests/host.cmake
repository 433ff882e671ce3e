velmora_add_test(runtime_host_tests LABEL runtime_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/host/host_command_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host/linux_host_admin_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/host/shell_commands_test.cpp
  LIBS velmora_runtime_core velmora_runtime_test_support)
if(TARGET runtime_host_tests)
  target_include_directories(runtime_host_tests PRIVATE ${CMAKE_SOURCE_DIR}/common/tests)
endif()
