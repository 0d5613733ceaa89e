moviro_test(platform_registry_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RegistryFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistryTest.cpp
  DEPS moviro_platform)
