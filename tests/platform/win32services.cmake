moviro_test(platform_win32_services_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Win32ServicesTest.cpp
  DEPS moviro_platform)
