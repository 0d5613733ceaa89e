moviro_test(platform_filesystem_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/FileSystemTest.cpp
  DEPS moviro_platform)
