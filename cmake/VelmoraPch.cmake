# Precompiled headers. A large library precompiles the headers most of its
# files include; the test programs reuse one of two shared precompiled headers,
# GoogleTest alone or GoogleTest with wxWidgets, by whether a program sees
# wxWidgets' compile flags (a header is only reused under the flags it was made
# with). Off in the fuzz build.
option(VELMORA_PCH "Precompile the heavy headers" ON)
if(VELMORA_FUZZ)
  set(VELMORA_PCH OFF)
endif()

set(VELMORA_PCH_STANDARD
  <algorithm> <array> <chrono> <cstdint> <functional> <map> <memory> <mutex> <optional> <string>
  <string_view> <vector>)
set(VELMORA_PCH_TESTS <gmock/gmock.h> <gtest/gtest.h> ${VELMORA_PCH_STANDARD})
set(VELMORA_PCH_WX <wx/wx.h>)

# velmora_precompile(<target> <headers...>): the target's own precompiled headers.
function(velmora_precompile target)
  if(VELMORA_PCH AND TARGET ${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# Whether `target` is `wanted` or reaches it through link items whose compile
# flags pass on (not $<LINK_ONLY:...>).
function(velmora_sees_target out target wanted)
  set(seen "")
  set(pending ${target})
  list(LENGTH pending left)
  while(left GREATER 0)
    list(POP_FRONT pending item)
    list(LENGTH pending left)
    if(item STREQUAL wanted)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(NOT TARGET ${item} OR item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(item STREQUAL target)
      get_target_property(links ${item} LINK_LIBRARIES)
    endif()
    foreach(link IN LISTS links)
      if(link AND NOT link MATCHES "^\\$<")
        list(APPEND pending ${link})
        list(LENGTH pending left)
      endif()
    endforeach()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# A program whose precompiled header the test programs of one kind reuse.
function(velmora_pch_host host)
  add_executable(${host} ${CMAKE_SOURCE_DIR}/cmake/pch_host.cpp)
  target_link_libraries(${host} PRIVATE ${ARGN})
  set_target_properties(${host} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/CMakeFiles/pch)
endfunction()

# Called once every test program exists (velmora_add_test lists them).
function(velmora_reuse_test_pch)
  get_property(tests GLOBAL PROPERTY VELMORA_TEST_TARGETS)
  if(NOT VELMORA_PCH OR NOT tests)
    return()
  endif()
  velmora_pch_host(velmora_pch_tests GTest::gmock GTest::gtest Threads::Threads)
  target_precompile_headers(velmora_pch_tests PRIVATE ${VELMORA_PCH_TESTS})
  if(TARGET velmora_wxgui)
    velmora_pch_host(velmora_pch_gui_tests GTest::gmock GTest::gtest Threads::Threads velmora_wxgui)
    target_precompile_headers(velmora_pch_gui_tests PRIVATE ${VELMORA_PCH_TESTS} ${VELMORA_PCH_WX})
  endif()
  foreach(test IN LISTS tests)
    set(gui FALSE)
    set(base FALSE)
    if(TARGET velmora_wxgui)
      velmora_sees_target(gui ${test} velmora_wxgui)
    endif()
    if(TARGET velmora_wxbase)
      velmora_sees_target(base ${test} velmora_wxbase)
    endif()
    if(gui)
      target_precompile_headers(${test} REUSE_FROM velmora_pch_gui_tests)
    elseif(NOT base)
      # wxWidgets' base flags alone would not match either header.
      target_precompile_headers(${test} REUSE_FROM velmora_pch_tests)
    endif()
  endforeach()
endfunction()
