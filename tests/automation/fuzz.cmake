moviro_test(automation_fuzz_replay_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListFlashInvokeFuzzReplayTest.cpp
          ${PROJECT_SOURCE_DIR}/fuzz/listflash-invoke/ListFlashInvokeFuzz.cpp
  DEPS moviro_automation)
target_compile_definitions(automation_fuzz_replay_tests PRIVATE
  LISTFLASH_INVOKE_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/listflash-invoke/corpus")
