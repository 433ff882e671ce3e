velmora_add_test(runtime_frames_tests LABEL runtime_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frames/frame_monitor_test.cpp
  LIBS velmora_runtime_core)
