moviro_test(platform_windowmessages_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/WindowMessagesTest.cpp
  DEPS moviro_platform)
