# Tests of filter expressions: parsing, evaluation, the differential check
# against SQLite and the replay of the filter fuzz corpus.
find_package(SQLite3 REQUIRED)
moviro_test(engine_filter_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FilterParserTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterDifferentialTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FilterFuzzReplayTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/filter-parse/FilterParseFuzz.cpp
  DEPS moviro_engine SQLite::SQLite3)
target_include_directories(engine_filter_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(engine_filter_tests PRIVATE
  MOVIRO_FILTER_PARSE_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/filter-parse/corpus")
