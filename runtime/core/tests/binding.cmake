# Modbus server binding and the command kinds, with fake driver plug-ins.
if(VELMORA_TESTS)
  set(fake_plugin_dir ${CMAKE_CURRENT_BINARY_DIR}/fake_plugins)
  foreach(variant batch plain)
    add_library(velmora_fake${variant} MODULE ${CMAKE_CURRENT_LIST_DIR}/fake_plugin/fake_plugin.cpp)
    set_target_properties(velmora_fake${variant} PROPERTIES
      PREFIX "" OUTPUT_NAME fake${variant} SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${fake_plugin_dir})
  endforeach()
  target_compile_definitions(velmora_fakebatch PRIVATE FAKE_PLUGIN_BATCH FAKE_PLUGIN_CLOCK)

  velmora_add_test(runtime_binding_tests LABEL runtime_core
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/binding/register_layout_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/binding/registers_to_value_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/binding/value_from_text_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/binding/register_write_command_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/binding/value_write_command_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/binding/server_callbacks_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/binding/callback_gate_test.cpp
    LIBS velmora_runtime_core velmora_runtime_test_support PkgConfig::MODBUS)
  if(TARGET runtime_binding_tests)
    add_dependencies(runtime_binding_tests velmora_fakebatch velmora_fakeplain)
    target_compile_definitions(runtime_binding_tests PRIVATE FAKE_PLUGIN_DIR="${fake_plugin_dir}")
    target_include_directories(runtime_binding_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  endif()
endif()
