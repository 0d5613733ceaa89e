# Tests of the table layer: definitions, index lists, field buffers, blob
# streams, loading, searching and record writes.
moviro_test(engine_table_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/IndexListTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyDefsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FieldBuffersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BlobStreamsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyTableIOTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableModelTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableCheckTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableProcessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TableFaultTest.cpp
  DEPS moviro_engine)
