moviro_test(platform_processstart_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProcessStartTest.cpp
  DEPS moviro_platform)
