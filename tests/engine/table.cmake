# Tests of the table layer: definitions, index lists, field buffers, blob
# streams, loading, searching and record writes, and the record commands of
# moviro-db run on files the engine writes.
moviro_test(engine_table_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/IndexListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyDefsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FieldBuffersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyDateTimeTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlobStreamsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyTableIOTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableCheckTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableProcessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableFaultTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableIntegrityTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableKillTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RepairCommandTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordCommandsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableLoadCorpusTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/table-load/TableLoadFuzz.cpp
  DEPS moviro_engine)
add_dependencies(engine_table_tests moviro-db)
target_compile_definitions(engine_table_tests PRIVATE
  MOVIRO_DB_PROGRAM="$<TARGET_FILE:moviro-db>"
  MOVIRO_TABLE_LOAD_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/table-load/corpus")
