moviro_test(scan_fuzz_replay_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/FuzzReplayTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/scan/ScanFuzz.cpp
  DEPS moviro_scan)
target_compile_definitions(scan_fuzz_replay_tests PRIVATE
  SCAN_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/scan/corpus")
