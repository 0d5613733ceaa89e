moviro_test(platform_registry_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RegistryFileTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RegistryTest.cpp
    ${PROJECT_SOURCE_DIR}/fuzz/registry-file/RegistryFileFuzz.cpp
  DEPS moviro_platform)
target_compile_definitions(platform_registry_tests PRIVATE
  MOVIRO_REGISTRY_FILE_CORPUS="${PROJECT_SOURCE_DIR}/fuzz/registry-file/corpus")
