# Helpers that place targets in the program folder and register tests.

# A program or shared library that lies in the program folder.
function(velmora_program target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${VELMORA_BIN_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${VELMORA_BIN_DIR}
    BUILD_RPATH "$ORIGIN"
    INSTALL_RPATH "$ORIGIN")
endfunction()

# A driver plug-in: Plugin/<name>.so.
function(velmora_plugin target)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${VELMORA_PLUGIN_DIR})
endfunction()

# velmora_add_test(<name> LABEL <module> SOURCES ... [LIBS ...] [TIMEOUT seconds] [XVFB]
#                  [COSTS <test> <seconds> ...])
# One GoogleTest executable, its tests discovered into CTest with the module's label.
# COSTS gives the long tests their usual time, so that a run without timing data
# of its own (a fresh build folder) starts them first, beside the short ones.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "XVFB" "LABEL;TIMEOUT" "SOURCES;LIBS;COSTS" ${ARGN})
  if(NOT VELMORA_TESTS)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  set_property(GLOBAL APPEND PROPERTY VELMORA_TEST_TARGETS ${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VELMORA_TEST_DIR})
  target_compile_definitions(${name} PRIVATE
    VELMORA_BIN_DIR="${VELMORA_BIN_DIR}"
    VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VELMORA_PYTHON3="${VELMORA_PYTHON3}")
  set(environment)
  if(ARG_XVFB)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "sh;${CMAKE_SOURCE_DIR}/tests/support/desktop_test.sh")
    # The toolkit keeps memory until exit; leaks of our own stay fatal.
    set(environment ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan_gui.supp")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${environment})
  if(ARG_COSTS)
    velmora_discovered_test_costs(${name} ${ARG_COSTS})
  endif()
endfunction()

# The COST of discovered tests, set by a file CTest reads after the discovered
# list (the tests exist only once the program has been built and listed them).
# A cost whose test the program no longer has is named in a warning.
function(velmora_discovered_test_costs name)
  set(pairs ${ARGN})
  list(LENGTH pairs count)
  math(EXPR odd "${count} % 2")
  if(odd)
    message(FATAL_ERROR "velmora_add_test(${name}): COSTS takes pairs of a test name and seconds")
  endif()
  set(content "")
  while(pairs)
    list(POP_FRONT pairs test seconds)
    if(NOT seconds MATCHES "^[0-9]+$")
      message(FATAL_ERROR "velmora_add_test(${name}): the cost of ${test} is not whole seconds: ${seconds}")
    endif()
    string(APPEND content
      "list(FIND ${name}_TESTS [==[${test}]==] found)\n"
      "if(DEFINED ${name}_TESTS AND found EQUAL -1)\n"
      "  message(WARNING [==[${name} has no test ${test} to give a cost]==])\n"
      "endif()\n"
      "set_tests_properties([==[${test}]==] PROPERTIES COST ${seconds})\n")
  endwhile()
  set(file ${CMAKE_CURRENT_BINARY_DIR}/${name}_costs.cmake)
  file(WRITE ${file} "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()

# A benchmark program: beside the others in build/bench, finding libslavekit in the program folder.
function(velmora_bench target)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    BUILD_RPATH ${VELMORA_BIN_DIR})
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt.
function(velmora_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir IN LISTS entries)
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# velmora_catalogs(<target> <folder> <po files...>): each "<code>.po" becomes
# "<folder>/<code>.mo", built by gettext's msgfmt as part of the target.
function(velmora_catalogs target folder)
  find_program(VELMORA_MSGFMT msgfmt REQUIRED)
  set(outputs)
  foreach(po IN LISTS ARGN)
    get_filename_component(code ${po} NAME_WE)
    set(mo ${folder}/${code}.mo)
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${VELMORA_MSGFMT} --check-format -o ${mo} ${po}
      DEPENDS ${po}
      COMMENT "Compiling catalog ${code}.mo")
    list(APPEND outputs ${mo})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
endfunction()
