moviro_test(platform_userfolders_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/UserFoldersTest.cpp
  DEPS moviro_platform)
