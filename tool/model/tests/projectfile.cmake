velmora_add_test(tool_model_projectfile_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/projectfile/project_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/projectfile/project_round_trip_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/projectfile/shipped_projects_test.cpp
  LIBS velmora_tool_model PkgConfig::PUGIXML)
if(TARGET tool_model_projectfile_tests)
  target_include_directories(tool_model_projectfile_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}
    ${CMAKE_SOURCE_DIR}/common/tests)
  target_compile_definitions(tool_model_projectfile_tests PRIVATE
    PROJECT_FIXTURES="${CMAKE_CURRENT_LIST_DIR}/projectfile/fixtures" VELMORA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(tool_model_projectfile_tests program_data)
endif()
