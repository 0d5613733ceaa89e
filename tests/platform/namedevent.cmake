moviro_test(platform_namedevent_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/NamedEventTest.cpp
  DEPS moviro_platform)
