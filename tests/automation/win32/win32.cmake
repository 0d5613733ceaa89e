# The module's Windows tests: its start-up and shutdown with the Win32 toolkit pieces, and the
# module as the system's runtime loads it, from the folder of the test program, whose calls
# open the native Flash list window and drive it with the window script. Both make windows of
# the native views: they run on the display and in the prefix of the window tests
# (tests/window/win32.cmake), one at a time with those.
function(moviro_win32_display_test name)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "sh;${moviro_win32_display_script};run;${moviro_win32_display};${CMAKE_CROSSCOMPILING_EMULATOR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES FIXTURES_REQUIRED win32_display RESOURCE_LOCK win32_display)
endfunction()

add_executable(automation_win32_runtime_tests ${CMAKE_CURRENT_LIST_DIR}/Win32ModuleRuntimeTest.cpp)
target_link_libraries(automation_win32_runtime_tests PRIVATE moviro_options GTest::gtest
  GTest::gtest_main moviro_platform_doubles moviro_automation)
moviro_win32_display_test(automation_win32_runtime_tests)

add_executable(automation_com_server_tests
  ${CMAKE_CURRENT_LIST_DIR}/ComServerTest.cpp ${CMAKE_CURRENT_LIST_DIR}/TestPage.c)
target_link_libraries(automation_com_server_tests PRIVATE moviro_options GTest::gtest
  GTest::gtest_main moviro_com moviro_automation_host_api)
add_dependencies(automation_com_server_tests moviromenu)
moviro_win32_display_test(automation_com_server_tests)
