# Tests of filter expressions: parsing, evaluation, the differential check
# against SQLite and the replay of the filter fuzz corpus.
moviro_test(engine_filter_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FilterParserTest.cpp
  DEPS moviro_engine)
