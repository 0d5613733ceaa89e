moviro_test(platform_moduleloader_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ModuleLoaderTest.cpp
  DEPS moviro_platform)
