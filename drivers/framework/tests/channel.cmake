# The channel manager and poll thread over a fake transport.
velmora_add_test(driver_channel_test LABEL plugins TIMEOUT 60
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/channel/channel_manager_test.cpp
  LIBS velmora_driver_framework)
if(TARGET driver_channel_test)
  target_include_directories(driver_channel_test PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
