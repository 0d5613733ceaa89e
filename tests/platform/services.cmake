moviro_test(platform_services_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ServicesTest.cpp
  DEPS moviro_platform_doubles)
