# The Windows build's tests of the window: the toolkit-free logic, and the native views under
# Wine on a display of their own (an Xvfb server that a fixture starts, unless DISPLAY names
# one), so that the windows are real.
moviro_test(window_logic_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlashListLogicTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FlashItemsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CategoryTreeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SwfHeaderTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SwfHeaderCorpusTest.cpp
          ${PROJECT_SOURCE_DIR}/fuzz/swf-header/SwfHeaderFuzz.cpp
  DEPS moviro_window_logic ZLIB::ZLIB)
target_compile_definitions(window_logic_tests PRIVATE
  MOVIRO_SWF_HEADER_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/swf-header/corpus")

set(moviro_win32_display ${PROJECT_BINARY_DIR}/win32-display)
set(moviro_win32_display_script ${CMAKE_CURRENT_LIST_DIR}/win32/display.sh)
add_test(NAME window_win32_display_start
  COMMAND sh ${moviro_win32_display_script} start ${moviro_win32_display})
add_test(NAME window_win32_display_stop
  COMMAND sh ${moviro_win32_display_script} stop ${moviro_win32_display})
set_tests_properties(window_win32_display_start PROPERTIES FIXTURES_SETUP win32_display TIMEOUT 300)
set_tests_properties(window_win32_display_stop PROPERTIES FIXTURES_CLEANUP win32_display)

add_executable(window_win32_tests
  ${CMAKE_CURRENT_LIST_DIR}/win32/Win32FormTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/Win32DialogsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32/Win32PlayerTest.cpp)
target_include_directories(window_win32_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(window_win32_tests PRIVATE moviro_options GTest::gtest GTest::gtest_main
  moviro_window_win32 ws2_32)
# The tests' windows go to the fixture's display; listing the tests needs none.
set_target_properties(window_win32_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "sh;${moviro_win32_display_script};run;${moviro_win32_display};${CMAKE_CROSSCOMPILING_EMULATOR}")
gtest_discover_tests(window_win32_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES FIXTURES_REQUIRED win32_display RESOURCE_LOCK win32_display)
