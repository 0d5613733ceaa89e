moviro_test(automation_fuzz_replay_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ListFlashInvokeFuzzReplayTest.cpp
          ${PROJECT_SOURCE_DIR}/fuzz/listflash-invoke/ListFlashInvokeFuzz.cpp
  DEPS moviro_automation moviromenu_document)
# The fuzz target runs the methods over the benchmarks' do-nothing services.
target_include_directories(automation_fuzz_replay_tests PRIVATE ${PROJECT_SOURCE_DIR}/bench)
target_compile_definitions(automation_fuzz_replay_tests PRIVATE
  LISTFLASH_INVOKE_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/listflash-invoke/corpus")
