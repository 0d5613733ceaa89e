# The module's Windows tests: its start-up and shutdown with the Win32 toolkit pieces, and the
# module as the system's runtime loads it, from the folder of the test program. The latter's
# calls open the native Flash list window, which a window script drives: they run on the
# display and in the prefix of the window tests (tests/window/win32.cmake), one at a time with
# those.
moviro_test(automation_win32_runtime_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/Win32ModuleRuntimeTest.cpp
  DEPS moviro_automation)

add_executable(automation_com_server_tests
  ${CMAKE_CURRENT_LIST_DIR}/ComServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestPage.c)
target_include_directories(automation_com_server_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(automation_com_server_tests PRIVATE moviro_options GTest::gtest
  GTest::gtest_main moviro_com moviro_automation_host_api)
add_dependencies(automation_com_server_tests moviromenu)
set_target_properties(automation_com_server_tests PROPERTIES CROSSCOMPILING_EMULATOR
  "sh;${moviro_win32_display_script};run;${moviro_win32_display};${CMAKE_CROSSCOMPILING_EMULATOR}")
gtest_discover_tests(automation_com_server_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
  PROPERTIES FIXTURES_REQUIRED win32_display RESOURCE_LOCK win32_display)
