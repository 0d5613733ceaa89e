# The programs as a newcomer meets them: --help, and the window program without a display.
moviro_test(automation_programs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProgramsTest.cpp
  DEPS moviro_options)
target_compile_definitions(automation_programs_tests PRIVATE
  HOST_PATH="$<TARGET_FILE:moviromenu_host>"
  WINDOW_PATH="$<TARGET_FILE:moviromenu-window>")
add_dependencies(automation_programs_tests moviromenu_host moviromenu moviromenu-window)

# The demo script shows why its build failed.
add_test(NAME DemoShowsTheBuildError
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/DemoBuildErrorTest.sh ${PROJECT_SOURCE_DIR})
