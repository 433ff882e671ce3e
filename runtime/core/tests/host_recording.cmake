velmora_add_test(runtime_host_recording_tests LABEL runtime_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/host/recording_host_test.cpp
  LIBS velmora_runtime_core)
