moviro_test(platform_com_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComTypesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ComVariantTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ComDispatchTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/ModuleLoaderTest.cpp
  DEPS moviro_platform)

# A small module for the loader tests of in-process servers.
add_library(platform_com_test_module MODULE ${CMAKE_CURRENT_LIST_DIR}/ComTestModule.cpp)
target_include_directories(platform_com_test_module PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(platform_com_test_module PRIVATE moviro_options)
moviro_test(platform_comserver_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ComServerTest.cpp
  DEPS moviro_platform)
target_compile_definitions(platform_comserver_tests PRIVATE
  COM_TEST_MODULE_PATH="$<TARGET_FILE:platform_com_test_module>")
add_dependencies(platform_comserver_tests platform_com_test_module)
