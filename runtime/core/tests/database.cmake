# History and user database: real SQLCipher files, read back with the sqlcipher tool.
velmora_add_test(runtime_db_tests LABEL runtime_db
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/database/db_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database/sqlite_connection_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database/history_user_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database/db_worker_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/database/history_deadline_test.cpp
  LIBS velmora_runtime_core velmora_runtime_test_support
  TIMEOUT 60)
