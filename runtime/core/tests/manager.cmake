# Runtime manager with the real slavekit and the fake driver plug-ins. The test
# program lies in a folder of its own whose Plugin/ is the fake plug-ins'
# folder, so the manager loads them as it loads real plug-ins.
if(VELMORA_TESTS)
  set(manager_test_dir ${CMAKE_CURRENT_BINARY_DIR}/manager_test)
  set(manager_fake_plugins ${CMAKE_CURRENT_BINARY_DIR}/fake_plugins)
  file(MAKE_DIRECTORY ${manager_test_dir} ${manager_fake_plugins})
  file(CREATE_LINK ${manager_fake_plugins} ${manager_test_dir}/Plugin SYMBOLIC)

  velmora_add_test(runtime_manager_tests LABEL runtime_core TIMEOUT 120
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/manager/manager_fixture.cpp
      ${CMAKE_CURRENT_LIST_DIR}/manager/root_settings_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/manager/driver_lifecycle_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/manager/clock_sync_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/manager/queued_commands_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/manager/frame_rings_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/manager/serial_servers_test.cpp
    LIBS velmora_runtime_core velmora_runtime_test_support velmora_framework_test_support PkgConfig::MODBUS)
  if(TARGET runtime_manager_tests)
    set_target_properties(runtime_manager_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${manager_test_dir})
    add_dependencies(runtime_manager_tests velmora_fakebatch velmora_fakeplain)
    target_compile_definitions(runtime_manager_tests PRIVATE FAKE_PLUGIN_DIR="${manager_fake_plugins}")
    target_include_directories(runtime_manager_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  endif()
endif()
