moviro_test(platform_unicodetext_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UnicodeTextTest.cpp
  DEPS moviro_platform)
