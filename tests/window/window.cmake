# The Flash list window: its toolkit-free logic, the movie header reader, and
# the Qt dialog driven offscreen.
moviro_test(window_logic_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlashListLogicTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FlashItemsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SwfHeaderTest.cpp ${CMAKE_CURRENT_LIST_DIR}/SwfHeaderCorpusTest.cpp
          ${PROJECT_SOURCE_DIR}/fuzz/swf-header/SwfHeaderFuzz.cpp
  DEPS moviro_window_logic ZLIB::ZLIB)
target_compile_definitions(window_logic_tests PRIVATE
  MOVIRO_SWF_HEADER_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/swf-header/corpus")
find_package(LibLZMA QUIET)
if(LibLZMA_FOUND)
  target_link_libraries(window_logic_tests PRIVATE LibLZMA::LibLZMA)
endif()

moviro_test(window_category_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CategoryTreeTest.cpp ${CMAKE_CURRENT_LIST_DIR}/CategoryManageTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/CategoryFormTest.cpp
  DEPS moviro_window Qt6::Test)

moviro_test(window_form_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UnitShowAllSwfTest.cpp ${CMAKE_CURRENT_LIST_DIR}/WindowScriptTest.cpp
  DEPS moviro_window Qt6::Test)

# Against the stand-in companion application in another process.
moviro_test(window_crossprocess_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CrossProcessTest.cpp
  DEPS moviro_window moviro_companion moviro_platform Qt6::Test)
add_dependencies(window_crossprocess_tests companion_test_companion)
target_compile_definitions(window_crossprocess_tests
  PRIVATE TEST_COMPANION_PATH="$<TARGET_FILE:companion_test_companion>")

# The database login dialog.
moviro_test(window_login_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/TinyDBLoginFormTest.cpp
  DEPS moviro_window Qt6::Test)
