# The Flash list window: its toolkit-free logic, the movie header reader, and
# the Qt dialog driven offscreen.
moviro_test(window_logic_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FlashListLogicTest.cpp ${CMAKE_CURRENT_LIST_DIR}/FlashItemsTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/SwfHeaderTest.cpp
  DEPS moviro_window ZLIB::ZLIB)
find_package(LibLZMA QUIET)
if(LibLZMA_FOUND)
  target_link_libraries(window_logic_tests PRIVATE LibLZMA::LibLZMA)
endif()

moviro_test(window_form_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UnitShowAllSwfTest.cpp
  DEPS moviro_window Qt6::Test)
