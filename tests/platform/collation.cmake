moviro_test(platform_collation_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/CollationTest.cpp
  DEPS moviro_platform)
