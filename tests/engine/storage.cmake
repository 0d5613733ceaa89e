moviro_test(engine_storage_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/StreamTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyDBFormatTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DataProcessTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Compress_ZlibTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyDBFileIOTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TinyDBCreateTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/EngineOpenCorpusTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/engine-open/EngineOpenFuzz.cpp
  DEPS moviro_engine)
target_compile_definitions(engine_storage_tests PRIVATE
  MOVIRO_ENGINE_OPEN_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/engine-open/corpus")

moviro_test(engine_moviro_db_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MoviroDbTest.cpp
  DEPS moviro_engine)
add_dependencies(engine_moviro_db_tests moviro-db)
target_compile_definitions(engine_moviro_db_tests PRIVATE MOVIRO_DB_PATH="$<TARGET_FILE:moviro-db>")

moviro_test(engine_moviro_db_filter_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/MoviroDbFilterTest.cpp
  DEPS moviro_engine)
add_dependencies(engine_moviro_db_filter_tests moviro-db)
target_compile_definitions(engine_moviro_db_filter_tests PRIVATE
  MOVIRO_DB_PATH="$<TARGET_FILE:moviro-db>")
