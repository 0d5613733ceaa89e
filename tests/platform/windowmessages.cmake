moviro_test(platform_windowmessages_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/WindowMessagesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowMessageFrameTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/window-frame/WindowFrameFuzz.cpp
  DEPS moviro_platform)
target_compile_definitions(platform_windowmessages_tests PRIVATE
  MOVIRO_WINDOW_FRAME_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/window-frame/corpus")
