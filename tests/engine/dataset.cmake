# Tests of the database component, sessions and the table dataset.
moviro_test(engine_dataset_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/TinyDatabaseTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyTableTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyTableFilterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyTableModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyTableProcessTest.cpp
  DEPS moviro_engine)
target_compile_definitions(engine_dataset_tests PRIVATE
  MOVIRO_DB_PROGRAM="$<TARGET_FILE:moviro-db>")
add_dependencies(engine_dataset_tests moviro-db)
