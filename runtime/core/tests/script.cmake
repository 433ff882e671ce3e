# Script engine and script functions on SpiderMonkey, against a recording host.
velmora_add_test(runtime_script_tests LABEL runtime_script
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/script/fake_script_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/script_run_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/script_functions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/script_engine_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/round_schedule_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/script_context_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/js_exit_test.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/local_time_test_main.cpp
  LIBS velmora_runtime_core velmora_runtime_test_support
  TIMEOUT 120)
if(TARGET runtime_script_tests)
  target_compile_options(runtime_script_tests PRIVATE -Wno-dangling-pointer -Wno-invalid-offsetof)
  # A program that quits with a script still looping.
  add_executable(js_exit_probe
    ${CMAKE_CURRENT_LIST_DIR}/script/js_exit_probe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/fake_script_host.cpp)
  target_link_libraries(js_exit_probe PRIVATE velmora_runtime_core)
  target_compile_options(js_exit_probe PRIVATE -Wno-dangling-pointer -Wno-invalid-offsetof)
  set_target_properties(js_exit_probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMORA_TEST_DIR})
  add_dependencies(runtime_script_tests js_exit_probe)
  target_compile_definitions(runtime_script_tests PRIVATE VELMORA_PROBE_PATH="$<TARGET_FILE:js_exit_probe>")
endif()
