# Reads of runs of records against record-by-record reads, also while another
# process changes the table.
moviro_test(engine_table_read_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TableReadRunTest.cpp
  DEPS moviro_engine)
add_dependencies(engine_table_read_tests moviro-db)
target_compile_definitions(engine_table_read_tests PRIVATE MOVIRO_DB_PROGRAM="$<TARGET_FILE:moviro-db>")
