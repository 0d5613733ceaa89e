moviro_test(platform_registry_contract_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/RegistryContractTest.cpp
  DEPS moviro_platform)
