# Workbook tests: our reader and writer against xlrd and xlwt (Debian's python3
# packages). bench/workbook uses the support library too.
if(NOT VELMORA_TESTS)
  return()
endif()
add_library(velmora_workbook_test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/workbook/python_script.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook/cell_dump.cpp
  ${CMAKE_CURRENT_LIST_DIR}/workbook/biff_builder.cpp)
target_include_directories(velmora_workbook_test_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/workbook)
target_compile_definitions(velmora_workbook_test_support PRIVATE
  VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" VELMORA_PYTHON3="${VELMORA_PYTHON3}")
target_link_libraries(velmora_workbook_test_support PUBLIC velmora_tool_model)

velmora_add_test(tool_workbook_tests LABEL tool_workbook
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/workbook/workbook_api_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/workbook/written_by_us_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/workbook/written_by_others_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/workbook/hostile_file_test.cpp
  LIBS velmora_workbook_test_support)
