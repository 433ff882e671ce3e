# Scripts inside a real runtime manager: its script host binding, slavekit units
# read by a libmodbus master, and an injected script clock.
if(TARGET PkgConfig::MODBUS)
  velmora_add_test(runtime_script_manager_tests LABEL runtime_script
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/script/fake_script_host.cpp
      ${CMAKE_CURRENT_LIST_DIR}/script_manager/manager_script_test.cpp
      ${CMAKE_SOURCE_DIR}/tests/support/local_time_test_main.cpp
    LIBS velmora_runtime_core velmora_runtime_test_support PkgConfig::MODBUS
    TIMEOUT 120)
  if(TARGET runtime_script_manager_tests)
    target_include_directories(runtime_script_manager_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/script)
  endif()
endif()
