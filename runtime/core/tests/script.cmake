# Script engine and script functions on SpiderMonkey, against a recording host.
velmora_add_test(runtime_script_tests LABEL runtime_script
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/script/fake_script_host.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/script_run_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/script_functions_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/script/script_engine_test.cpp
  LIBS velmora_runtime_core
  TIMEOUT 120)
if(TARGET runtime_script_tests)
  target_compile_options(runtime_script_tests PRIVATE -Wno-dangling-pointer -Wno-invalid-offsetof)
endif()
