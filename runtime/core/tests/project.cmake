# Runtime project tree, tags and values.
velmora_add_test(runtime_project_tests LABEL runtime_core
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/project/tag_value_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project/byte_order_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project/run_tag_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project/project_tree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project/lookup_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project/tag_index_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project/value_text_check_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/project/tag_lock_test.cpp
  LIBS velmora_runtime_core velmora_test_headers)
