moviro_test(platform_locale_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/LocaleTest.cpp
  DEPS moviro_platform)
