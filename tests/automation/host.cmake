# The main job end to end: the host program registers the module, creates mycom.ListFlash by
# ProgID and calls it on real pages, with the test companion as a separate process.
moviro_test(automation_host_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostTest.cpp
  DEPS moviro_platform moviro_companion)
target_compile_definitions(automation_host_tests PRIVATE
  HOST_PATH="$<TARGET_FILE:moviromenu_host>"
  TEST_COMPANION_PATH="$<TARGET_FILE:companion_test_companion>"
  MOVIRO_DB_PATH="$<TARGET_FILE:moviro-db>")
add_dependencies(automation_host_tests moviromenu_host moviromenu companion_test_companion moviro-db)

moviro_test(automation_hostoptions_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/HostOptionsTest.cpp
          ${PROJECT_SOURCE_DIR}/tools/moviromenu/HostOptions.cpp
  DEPS moviro_options)
target_include_directories(automation_hostoptions_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/moviromenu)
