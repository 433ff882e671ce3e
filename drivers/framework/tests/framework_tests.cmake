# Tests of the driver framework. The support library (Modbus peers, pty pairs,
# a scripted transport) is shared with the plug-in tests.
if(NOT VELMORA_TESTS)
  return()
endif()

set(framework_tests_dir ${CMAKE_CURRENT_SOURCE_DIR}/tests)

add_library(velmora_framework_test_support STATIC
  ${framework_tests_dir}/support/python_peer.cpp
  ${framework_tests_dir}/support/libmodbus_peer.cpp
  ${framework_tests_dir}/support/pty_pair.cpp
  ${framework_tests_dir}/support/socat_pty_pair.cpp
  ${framework_tests_dir}/support/simulated_slave.cpp
  ${framework_tests_dir}/support/tag_probe.cpp)
target_include_directories(velmora_framework_test_support PUBLIC ${framework_tests_dir})
target_compile_definitions(velmora_framework_test_support PRIVATE
  VELMORA_PYTHON3="${VELMORA_PYTHON3}"
  VELMORA_PEER_SCRIPT="${framework_tests_dir}/peers/modbus_peer.py")
target_link_libraries(velmora_framework_test_support PUBLIC velmora_driver_framework PkgConfig::MODBUS Threads::Threads)

velmora_add_test(driver_framework_tests LABEL driver_framework
  SOURCES
    ${framework_tests_dir}/address_text_test.cpp
    ${framework_tests_dir}/frame_test.cpp
    ${framework_tests_dir}/poll_device_test.cpp
    ${framework_tests_dir}/transport_test.cpp
    ${framework_tests_dir}/real_peer_test.cpp
    ${framework_tests_dir}/serial_return_test.cpp
  LIBS velmora_framework_test_support
  TIMEOUT 120)
target_include_directories(driver_framework_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
