moviro_test(platform_com_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComTypesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ComVariantTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ComDispatchTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ModuleLoaderTest.cpp
  DEPS moviro_platform)
