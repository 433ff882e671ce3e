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

# velmora_add_test(<name> LABEL <module> SOURCES ... [LIBS ...] [TIMEOUT seconds] [XVFB])
# One GoogleTest executable, its tests discovered into CTest with the module's label.
function(velmora_add_test name)
  cmake_parse_arguments(ARG "XVFB" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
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
