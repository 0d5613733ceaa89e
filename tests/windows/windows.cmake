# The Windows test programs and their tests: the companion application's stand-in (moviro.exe),
# the test page server (movirotestpage.dll) over the page model file, and the tests that drive
# them under Wine. The script runs of .ci/windows-scripts use the same programs.
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/page-model ${PROJECT_BINARY_DIR}/tools/page-model)
include(${PROJECT_SOURCE_DIR}/tools/moviro-test-companion/CMakeLists.txt)
include(${PROJECT_SOURCE_DIR}/tools/moviro-test-page/CMakeLists.txt)

# The companion link against moviro.exe, two processes under one system. Its window class is
# the system's one "TMoviroMainForm", which other tests open too: it runs alone.
add_executable(windows_companion_program_tests ${CMAKE_CURRENT_LIST_DIR}/CompanionProgramTest.cpp)
target_include_directories(windows_companion_program_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(windows_companion_program_tests PRIVATE moviro_options GTest::gtest
  GTest::gtest_main moviro_companion moviro_store)
target_compile_definitions(windows_companion_program_tests PRIVATE
  MOVIRO_TEST_COMPANION_FOLDER="$<TARGET_FILE_DIR:moviro_test_companion_win>")
add_test(NAME CompanionProgram.StartedWithMiniReceivesRecordsAndRefreshesBothWays
  COMMAND windows_companion_program_tests)
set_tests_properties(CompanionProgram.StartedWithMiniReceivesRecordsAndRefreshesBothWays
  PROPERTIES RUN_SERIAL TRUE)
add_dependencies(windows_companion_program_tests moviro_test_companion_win)

# The test page server over the page model of examples/page.html, which moviromenu-scan
# --model writes on Linux (its Linux test checks that the two files are what it writes).
moviro_test(windows_test_page_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TestPageTest.cpp
  DEPS moviro_scan moviro_page_model ole32 oleaut32 uuid)
target_compile_definitions(windows_test_page_tests PRIVATE
  MOVIRO_TEST_PAGE_MODULE="$<TARGET_FILE:moviro_test_page>"
  MOVIRO_PAGE_MODEL="${CMAKE_CURRENT_LIST_DIR}/page.model"
  MOVIRO_PAGE_MOVIES="${CMAKE_CURRENT_LIST_DIR}/page.movies")
add_dependencies(windows_test_page_tests moviro_test_page)
