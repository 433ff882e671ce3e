velmora_add_test(tool_model_tag_tests LABEL tool_model
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tag/tag_item_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tag/tag_xml_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tag/tag_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tag/tag_text_index_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tag/usable_values_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tag/address_proposal_test.cpp
  LIBS velmora_tool_model)
if(TARGET tool_model_tag_tests)
  target_include_directories(tool_model_tag_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
endif()
